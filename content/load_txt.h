#pragma once
// LoadTxt_Click: the user picks a text file and its lines are appended to the window's lines, which
// List1 shows. The file may be in the ANSI code page, UTF-8 or UTF-16.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "content/file_dialog.h"
#include "engine/shout_state.h"
#include "engine/text.h"

namespace ulmora {

enum class ReadFailure {
    None,
    NotFound,
    IsFolder,
    AccessDenied,
    InUse,
    TooLarge,
    ReadError,
};

struct FileBytes {
    ReadFailure failure = ReadFailure::None;
    // The system's own error number, shown with ReadError.
    std::uint32_t systemCode = 0;
    std::string bytes;
};

// What the load needs from the window and the system, besides the file dialog.
class LoadPlatform : public FileDialogPlatform {
public:
    // ANSI code page -> UTF-16, for a file in the code page. Keeps embedded NULs; bytes that are
    // not valid in the code page decode to U+FFFD.
    virtual Text FromAnsi(std::string_view bytes) = 0;
    // The whole file in one go, or why it could not be read.
    virtual FileBytes ReadWholeFile(const Text& path) = 0;
    // The wait cursor while a file is read and the lines are added.
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

// Where a load puts its lines: the window's model, whose views show them.
class LoadedLines {
public:
    virtual ~LoadedLines() = default;
    virtual int LineCount() const = 0;
    // The lines of one file after the last one, as one batch; the content counts as loaded then,
    // even with no line. Throws std::bad_alloc, changing nothing, when there is no room for them.
    virtual void AppendLines(std::vector<Text> lines) = 0;
};

// Why a file could not be read, in the words the user sees.
Text ReadFailureReason(ReadFailure failure, std::uint32_t systemCode);

// The notice that the last `leftOut` lines of the file at `path` did not fit in the 32,767 lines.
Text LineLimitMessage(const Text& path, std::size_t leftOut);

void LoadTxt_Click(LoadedLines& lines, LoadPlatform& platform);

// The reading half of LoadTxt_Click, for a path the user chose in another way (dropped on the
// window): the file's lines are appended, or a message says why nothing was.
void LoadContentFile(LoadedLines& lines, LoadPlatform& platform, const Text& path);

}  // namespace ulmora
