#pragma once
// Removing lines: the selected ones, or all of them. ShoutLines, LineCount, List1 and the
// sequential position stay consistent, so a tick that comes after a removal sends from what is left.
#include <vector>

#include "engine/shout_state.h"

namespace ulmora {

// What the removal needs from the window.
class ListEditPlatform {
public:
    virtual ~ListEditPlatform() = default;
    // Removes List1's items at these positions (counting from 0, ascending, no repeats).
    virtual void RemoveList1Items(const std::vector<int>& items) = 0;
    virtual void ClearList1() = 0;
    // A modal question with the buttons Yes and No: true for Yes.
    virtual bool AskYesNo(const Text& question, const Text& title) = 0;
    virtual Text AppTitle() = 0;
};

// Removes the lines with these numbers (1..LineCount; others and repeats are ignored) from
// ShoutLines. The sequential mode goes on with the first line left that came after the line it sent
// last; when every line after that one is gone it starts again at line 1. With no line left the
// state is as before the first load, except that ContentLoaded keeps its value.
void RemoveLines(ShoutState& state, std::vector<int> lines);

// "删除选中行": removes the lines whose List1 items (counting from 0) are selected.
void DeleteSelectedLines(ShoutState& state, ListEditPlatform& platform, const std::vector<int>& selectedItems);

// "清空全部": asks first, then removes every line.
void ClearAllLines(ShoutState& state, ListEditPlatform& platform);

}  // namespace ulmora
