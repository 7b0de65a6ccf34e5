// The list of event handler groups. Each group keeps its handlers beside the
// rules they carry out and registers them here with one line:
//
//     void RegisterLoanEvents(CEventQueue& queue);   // declaration
//     ...
//     RegisterLoanEvents(queue);                     // in the list
//
// A type whose handler is not registered waits a day at a time in the queue
// (see CEventQueue::Dispatch); the queue carries out the types that need no
// handler of their own (new sailors, the end of a town ban, new businesses).

#include "rules/EventQueue.h"

namespace velmora {

// Handler groups, in the order of their first event type.

void InstallEventHandlers(CEventQueue& queue) {
    (void)queue;
}

} // namespace velmora
