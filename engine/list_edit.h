#pragma once
// Removing lines: the selected ones, or all of them. ShoutLines, LineCount and the sequential
// position stay consistent, so a tick that comes after a removal sends from what is left; what was
// removed is returned for List1 to show.
#include <vector>

#include "engine/shout_state.h"

namespace ulmora {

// What clearing the list needs from the window.
class ListEditPlatform {
public:
    virtual ~ListEditPlatform() = default;
    // A modal question with the buttons Yes and No: true for Yes.
    virtual bool AskYesNo(const Text& question, const Text& title) = 0;
    virtual Text AppTitle() = 0;
};

// Removes the lines with these numbers (1..LineCount; others and repeats are ignored) from
// ShoutLines. The sequential mode goes on with the first line left that came after the line it sent
// last; when every line after that one is gone it starts again at line 1. With no line left the
// state is as before the first load, except that ContentLoaded keeps its value.
void RemoveLines(ShoutState& state, std::vector<int> lines);

// "删除选中行": removes the lines whose List1 items (counting from 0) are selected. Returns the items
// removed (counting from 0, ascending, no repeats); none when nothing was.
std::vector<int> DeleteSelectedLines(ShoutState& state, const std::vector<int>& selectedItems);

// "清空全部": asks first, then removes every line. True when the lines were cleared.
bool ClearAllLines(ShoutState& state, ListEditPlatform& platform);

}  // namespace ulmora
