#pragma once
// The shared stand-ins for the window finder's ports: the windows' tree (a control's place), the
// desktop the foreground deliveries find and bring forward windows on, and the top-level windows by
// title for 后台发送. Tests set up the windows, act, and read what was found.
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "targeting/control_place.h"
#include "targeting/target_choice.h"
#include "targeting/window_finder.h"

namespace ulmora::testing {

// Windows and their children, each with a class name and a control number.
class FakeTree : public WindowTree {
public:
    struct Node {
        WindowId parent;
        Text className;
        std::uint32_t id;
    };
    std::map<WindowId, Node> nodes;
    std::map<WindowId, std::vector<WindowId>> children;

    void Add(WindowId window, WindowId parent, Text className, std::uint32_t id = 0, bool first = false) {
        nodes[window] = {parent, std::move(className), id};
        if (parent == 0) return;
        auto& list = children[parent];
        list.insert(first ? list.begin() : list.end(), window);
    }
    void Remove(WindowId window) {
        auto& list = children[nodes[window].parent];
        list.erase(std::find(list.begin(), list.end(), window));
        nodes.erase(window);
    }

    std::vector<WindowId> Children(WindowId parent) override { return children[parent]; }
    Text ClassOf(WindowId window) override { return nodes.count(window) ? nodes[window].className : Text(); }
    std::uint32_t IdOf(WindowId window) override { return nodes.count(window) ? nodes[window].id : 0; }
    std::optional<WindowId> ParentOf(WindowId window) override {
        if (!nodes.count(window) || nodes[window].parent == 0) return std::nullopt;
        return nodes[window].parent;
    }
};

// A game-like window: a panel holding a log (Edit) and the chat box (Edit) beside a button.
inline FakeTree GameWindow(WindowId top) {
    FakeTree tree;
    tree.Add(top, 0, u"GameFrame");
    tree.Add(top + 1, top, u"Panel");
    tree.Add(top + 2, top + 1, u"Edit", 0);
    tree.Add(top + 3, top + 1, u"Button", 7);
    tree.Add(top + 4, top + 1, u"Edit", 0);
    return tree;
}

// A desktop of top-level windows, topmost first, that the test changes between ticks; a window
// brought forward is the one in front, as long as it is visible and still matches.
class FakeDesktop : public WindowLookup, public WindowForward {
public:
    std::vector<WindowSeen> desktop;  // topmost first
    WindowId front = 0;

    void Retitle(WindowId id, const Text& title) {
        for (WindowSeen& w : desktop)
            if (w.id == id) w.title = title;
    }
    void Close(WindowId id) {
        std::erase_if(desktop, [id](const WindowSeen& w) { return w.id == id; });
    }

    bool FindTopLevelWindow(const Text& title) override {
        return std::any_of(desktop.begin(), desktop.end(), [&](const WindowSeen& w) { return w.title == title; });
    }
    std::vector<WindowId> VisibleWindowsTitled(const Text& title) override {
        std::vector<WindowId> found;
        for (const WindowSeen& w : desktop)
            if (w.visible && w.title == title) found.push_back(w.id);
        return found;
    }
    std::vector<WindowSeen> VisibleTopLevelWindows() override {
        std::vector<WindowSeen> visible;
        for (const WindowSeen& w : desktop)
            if (w.visible) visible.push_back(w);
        return visible;
    }
    bool AppActivate(const Text& title) override {
        const std::vector<WindowId> found = VisibleWindowsTitled(title);
        front = found.empty() ? 0 : found.front();
        return front != 0;
    }
    bool ComingToFront() override { return false; }  // in front at once, or not at all
    bool AppActivateWindow(WindowId window, const LineTarget& target) override {
        const auto w = std::find_if(desktop.begin(), desktop.end(), [&](const WindowSeen& s) { return s.id == window; });
        front = w != desktop.end() && WindowQualifies(*w, target) ? window : 0;
        return front != 0;
    }
};

// Top-level windows by title, in z-order by their numbers; hidden ones are listed after the
// visible ones when asked for.
class FakeTitledWindows : public TitledWindows {
public:
    std::map<WindowId, Text> titles;  // top-level windows that exist
    std::vector<WindowId> hidden;

    void Add(WindowId window, Text title, bool visible = true) {
        titles[window] = std::move(title);
        if (!visible) hidden.push_back(window);
    }

    std::vector<WindowId> WindowsTitled(const Text& title, bool hiddenToo) override {
        std::vector<WindowId> found;
        for (const auto& [window, t] : titles)
            if (t == title && !Hidden(window)) found.push_back(window);
        if (hiddenToo)
            for (WindowId window : hidden)
                if (titles.count(window) && titles[window] == title) found.push_back(window);
        return found;
    }
    bool StillTitled(WindowId window, const Text& title) override {
        return titles.count(window) && titles[window] == title;
    }

private:
    bool Hidden(WindowId window) const { return std::find(hidden.begin(), hidden.end(), window) != hidden.end(); }
};

}  // namespace ulmora::testing
