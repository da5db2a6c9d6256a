#pragma once
// The 发送记录 window: a top-level window of its own (not modal, one per Ulmora, resizable) with a
// virtual report list of the record and the buttons 保存为... and 清空. It exists only while it is
// open: closed, the record costs its rows and nothing else.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/send_record.h"

namespace ulmora::win32 {

// 发送记录(&L)... in the system menu.
void AddSendRecordItem(HWND window);
bool IsSendRecordCommand(WPARAM command);

class SendRecordWindow {
public:
    SendRecordWindow() = default;
    SendRecordWindow(const SendRecordWindow&) = delete;
    SendRecordWindow& operator=(const SendRecordWindow&) = delete;

    // `record` outlives the window; `schemePath` names the main window's 方案 for the title.
    void Attach(HINSTANCE instance, SendRecord& record, std::function<std::optional<Text>()> schemePath);
    // Opens the window, or brings it to the front when it is open.
    void Show();
    // The main window's 方案 changed: the title follows.
    void SchemeChanged();
    // The main window closes.
    void Destroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool Create();
    void Layout();
    // The record changed: the list follows it a moment later, once for all the rows that came
    // meanwhile (each update of the list repaints the rows in view).
    void RecordChanged();
    void ShowRows();
    void Save();
    LRESULT OnNotify(const NMHDR& header);

    HINSTANCE instance_ = nullptr;
    SendRecord* record_ = nullptr;
    std::function<std::optional<Text>()> schemePath_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND save_ = nullptr;
    HWND clear_ = nullptr;
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    bool updateDue_ = false;
    std::uint64_t shownAdded_ = 0;  // the record's Added() when the list last took its rows
    std::wstring cell_;             // the text of the cell the list asked for last
};

}  // namespace ulmora::win32
