#include "targeting/win32_magnifier.h"

#include <utility>

#include "platform/win32_guarded.h"
#include "platform/win32_text.h"
#include "targeting/win32_picker.h"
#include "targeting/win32_window_tree.h"

namespace ulmora::win32 {
namespace {

const wchar_t kPictureClass[] = L"Ulmora.PictureBox";

}  // namespace

const wchar_t* MagnifierBoxes::ClassName() { return kPictureClass; }

bool MagnifierBoxes::Register(HINSTANCE instance, int imageResource) {
    WNDCLASSEXW pictureClass{};
    pictureClass.cbSize = sizeof(pictureClass);
    pictureClass.lpfnWndProc = BoxProc;
    pictureClass.hInstance = instance;
    pictureClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    pictureClass.lpszClassName = kPictureClass;
    if (!RegisterClassExW(&pictureClass)) return false;
    magnifier_ = static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(imageResource), IMAGE_BITMAP, 0, 0, 0));
    picture1Image_ = magnifier_;
    return true;
}

void MagnifierBoxes::Attach(HINSTANCE instance, HWND owner, HWND picture1, ScanWindow& target, Events events) {
    owner_ = owner;
    picture1_ = picture1;
    target_ = &target;
    events_ = std::move(events);
    preview_.Create(instance, owner);
}

void MagnifierBoxes::SetDpi(UINT dpi) {
    dpi_ = dpi;
    preview_.SetDpi(dpi);
}

bool MagnifierBoxes::KeepDragPointer() {
    if (pointerShape_ != kSizeAllPointer) return false;
    SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
    return true;
}

void MagnifierBoxes::SetPointerShape(int shape) {
    pointerShape_ = shape;
    SetCursor(LoadCursorW(nullptr, shape == kSizeAllPointer ? IDC_SIZEALL : IDC_ARROW));
}

void MagnifierBoxes::SetPicture1Image(PictureHandle image) {
    picture1Image_ = reinterpret_cast<HBITMAP>(image);
    InvalidateRect(picture1_, nullptr, TRUE);
}

void MagnifierBoxes::EndMouseCapture() {
    if (GetCapture() == picture1_) ReleaseCapture();
}

PickerPoint MagnifierBoxes::CursorPosition() { return CursorPositionOnScreen(); }
std::uintptr_t MagnifierBoxes::WindowAt(PickerPoint point) { return WindowFromScreenPoint(point); }
Text MagnifierBoxes::WindowText(std::uintptr_t window) { return PickedWindowText(window); }
std::optional<std::string> MagnifierBoxes::InCodePage(TextView text) { return TextInCodePage(text); }
std::uintptr_t MagnifierBoxes::TopLevelOf(std::uintptr_t window) { return TopLevelWindowOf(window); }
std::optional<ControlPlace> MagnifierBoxes::PlaceIn(std::uintptr_t top, std::uintptr_t control) {
    return ControlPlaceIn(top, control);
}

void MagnifierBoxes::ShowMessage(const Text& text, unsigned style, const Text& title) {
    MessageBoxW(owner_, W(text), W(title), style | MB_OK);
}

LRESULT CALLBACK MagnifierBoxes::BoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<MagnifierBoxes*>(GetWindowLongPtrW(box, GWLP_USERDATA));
    if (!self) return DefWindowProcW(box, message, wParam, lParam);
    return self->Handle(box, message, wParam, lParam);
}

void MagnifierBoxes::Paint(HWND box) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(box, &paint);
    RECT inside{};
    GetClientRect(box, &inside);
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBITMAP image = box == picture1_ ? picture1Image_ : magnifier_;
    if (image) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, image);
        BITMAP bitmap{};
        GetObjectW(image, sizeof(bitmap), &bitmap);
        const int size = MulDiv(bitmap.bmWidth, static_cast<int>(dpi_), 96);
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, 0, 0, size, size, source, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
    }
    EndPaint(box, &paint);
}

LRESULT MagnifierBoxes::Handle(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(box);
            return 0;
        case WM_NCHITTEST:
            // The sunken border belongs to the box too: a press on it starts a pick like one inside.
            return HTCLIENT;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // Any button starts a pick; only Picture1 picks.
            if (box == picture1_ && !dragging_) {
                dragging_ = true;
                if (events_.started) events_.started();
                Guarded(owner_, [&] { Picture1_MouseDown(*this); });
                preview_.Follow();
            }
            return 0;
        case WM_MOUSEMOVE:
            if (box == picture1_ && dragging_) preview_.Follow();
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            if (box == picture1_ && dragging_) {
                dragging_ = false;
                preview_.End();  // gone before the confirmation opens
                Guarded(owner_, [&] { Picture1_MouseUp(*target_, *this); });
                if (events_.picked) events_.picked();
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Capture taken away mid-drag (another window grabbed it): no release will come, so
            // the drag ends without a pick and the picture and pointer come back.
            if (box == picture1_ && dragging_ && reinterpret_cast<HWND>(lParam) != box) {
                dragging_ = false;
                preview_.End();
                SetPointerShape(kDefaultPointer);
                SetPicture1Image(Picture2Image());
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(box, message, wParam, lParam);
}

}  // namespace ulmora::win32
