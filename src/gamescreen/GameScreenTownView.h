#pragma once
// The game screen's side of the town view: the listener through which the
// view tells the screen which place it shows and selects ships through the
// ship menu and the chart, and the opener of the harbour master's fleet
// list. The game screen connects its view where it makes it; a test that
// makes a view of its own connects it the same way.

namespace velmora {

class CLightningView;

void ConnectTownView(CLightningView& view);

} // namespace velmora
