#pragma once
// The program's command line: Ulmora.exe [/start] [/tray] [PATH]..., in any order. A path that ends
// in .ulmora opens as a 方案, any other loads as content, as if chosen in the dialog; /start ticks
// 自动喊话 once the window is shown; /tray keeps the window hidden, with only its icon in the
// notification area. Other switches are passed over, so a newer shortcut still starts an older
// program.
#include <vector>

#include "engine/text.h"

namespace ulmora {

// The arguments of a Windows command line as the C runtime splits it: spaces and tabs separate
// them; double quotes group; 2n backslashes before a quote are n backslashes and the quote groups,
// 2n+1 are n backslashes and a quote of the text; other backslashes are themselves; "" inside
// quotes is one quote. The first argument, the program, ends at the next quote when it starts
// with one and at a space or tab otherwise.
std::vector<Text> SplitCommandLine(TextView commandLine);

// The argument as a command line writes it so that SplitCommandLine gives it back unchanged.
Text QuoteArgument(TextView argument);

struct StartRequest {
    bool start = false;
    // In the order given; each one is handled as a drop of that file would be.
    std::vector<Text> paths;
    bool tray = false;

    friend bool operator==(const StartRequest&, const StartRequest&) = default;
};

// The whole command line, the program's own name first.
StartRequest ParseStartRequest(TextView commandLine);

}  // namespace ulmora
