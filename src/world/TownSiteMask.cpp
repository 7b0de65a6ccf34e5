// The build menu's mask of the sites its defences already take.

#include "world/Town.h"

namespace velmora {

namespace {

constexpr uint8_t kKindGateBombard = 50;
constexpr uint8_t kKindPitchLoopholeA = 52;
constexpr uint8_t kKindPitchLoopholeB = 53;

bool IsGateFacingNorth(uint8_t kind) { return kind == 52 || kind == 55; }
bool IsGateFacingSouth(uint8_t kind) { return kind == 53 || kind == 56; }

class SiteMask {
public:
    SiteMask(int rows, int cols)
        : m_rows(rows), m_cols(cols), m_cells(static_cast<size_t>(rows) * static_cast<size_t>(cols), 0) {}

    void MarkCell(int row, int col) {
        if (row < 0 || col < 0 || row >= m_rows || col >= m_cols) return;
        m_cells[static_cast<size_t>(col) * static_cast<size_t>(m_rows) + static_cast<size_t>(row)] = 1;
    }
    // A site covers its cell, the two to its left and one of the row above
    // or below, as the staggered columns go.
    void MarkSite(int row, int col) {
        MarkCell(row, col);
        MarkCell(row, col - 1);
        MarkCell(row, col - 2);
        MarkCell((col & 1) ? row + 1 : row - 1, col - 1);
    }
    void MarkIndex(long e) {
        if (e >= 0 && static_cast<size_t>(e) < m_cells.size()) m_cells[static_cast<size_t>(e)] = 1;
    }
    std::vector<uint8_t> Take() { return std::move(m_cells); }

private:
    int m_rows, m_cols;
    std::vector<uint8_t> m_cells;
};

} // namespace

std::vector<uint8_t> CTown::GetSiteMask(uint8_t kind) const {
    const int rows = grid.rows;
    const int cols = grid.cols;
    SiteMask mask(rows, cols);
    auto forEachDefence = [this](auto fn) {
        FindInList(defenceHead, [&](uint16_t, const CTownBuilding& b) {
            fn(b);
            return false;
        });
    };
    if (kind < kKindGateBombard || kind == kKindGateBombard + 1) {
        const uint8_t wanted = static_cast<uint8_t>(kind - 1);
        forEachDefence([&](const CTownBuilding& b) {
            if (b.kind == wanted) mask.MarkSite(b.row, b.col);
        });
    } else if (kind == kKindGateBombard) {
        // Each gate names the two wall cells beside it where its bombards
        // stand; a wall piece on a named cell marks its site once.
        struct Cell {
            int row, col;
            bool used;
        };
        std::vector<Cell> named;
        forEachDefence([&](const CTownBuilding& b) {
            if (IsGateFacingNorth(b.kind)) {
                named.push_back({b.row - 1, b.col + 2, false});
                named.push_back({b.row + 3, b.col - 6, false});
            } else if (IsGateFacingSouth(b.kind)) {
                named.push_back({b.row + 1, b.col + 2, false});
                named.push_back({b.row - 3, b.col - 6, false});
            }
        });
        forEachDefence([&](const CTownBuilding& b) {
            if (b.kind != kKindWallPiece) return;
            for (Cell& c : named)
                if (!c.used && c.row == b.row && c.col == b.col) {
                    c.used = true;
                    mask.MarkSite(b.row, b.col);
                    break;
                }
        });
    } else if (kind == kKindPitchLoopholeA || kind == kKindPitchLoopholeB) {
        // The loophole line runs six steps up the staggered columns from a
        // finished gate, worked out on the mask's own index.
        forEachDefence([&](const CTownBuilding& b) {
            if (b.workLeft != 0 || (b.kind != 55 && b.kind != 56)) return;
            const long base = static_cast<long>(b.col) * rows + b.row;
            if (b.kind == 55) {
                long e = base - 1;
                for (int i = 0; i < 6; ++i) {
                    mask.MarkIndex(e + 1);
                    e += ((i + b.col) & 1) - rows;
                    mask.MarkIndex(e);
                }
            } else {
                long e = base + 1;
                for (int i = 0; i < 6; ++i) {
                    mask.MarkIndex(e - 1);
                    e += ((i + b.col) & 1) - rows - 1;
                    mask.MarkIndex(e);
                }
            }
        });
    }
    return mask.Take();
}

} // namespace velmora
