// A small form layer for the application: the application object, top-level forms, a paint
// box that hosts a document view, timers, the open-file dialog, message boxes and the screen
// cursor. Qt stays inside the .cpp files.
#pragma once

#include "platform/WinControl.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCanvas;
class TBitmap;
struct TFormImpl;
struct TPaintBoxImpl;
struct TTimerImpl;

// Makes the widget application object when there is none yet (tests and off-screen runs call
// this before anything else; without a display Qt runs off-screen).
void EnsureWidgetApplication();

class TApplication {
public:
    // Creates the platform's application from the program's arguments and installs the
    // exception handler that shows errors in a message box.
    void Initialize(int& argc, char** argv);
    void SetTitle(const std::string& title);
    const std::string& Title() const { return FTitle; }
    // Runs the message loop until the main form closes; returns the exit code.
    int Run();
    void ProcessMessages();
    // Serves events for about ms milliseconds (tests wait for timers this way).
    void ProcessMessagesFor(int ms);
    void ShowException(const std::exception& e);

private:
    std::string FTitle;
};
TApplication& Application();

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

class TForm {
public:
    TForm();
    virtual ~TForm();
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void* Widget() const;
    // Puts a platform widget (a window control's) into the client area, filling it.
    void AddClientWidget(void* widget);
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    void SetClientSize(int w, int h);
    // A fixed-size dialog frame instead of a sizeable window.
    void SetDialogBorder();
    void CenterOnScreen();
    // The widest client area the screen's work area leaves for this window (its frame taken
    // off), and moving the window back inside the work area when it runs past an edge.
    int AvailableClientWidth() const;
    void KeepOnScreen();
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);
    bool Visible() const;
    void Show();
    void Close();
    int ShowModal();
    void SetModalResult(int result);
    int ModalResult() const { return FModalResult; }
    // Paints the whole form (with its children) into a bitmap of its size.
    void PaintTo(TBitmap& bmp);

    // The form sees keys before its children when set.
    bool KeyPreview = false;
    std::function<void(int& key, TShiftState shift)> OnKeyDown;
    // The window became maximised or was restored from maximised or minimised; told once the
    // window has its new size.
    std::function<void(TWindowState)> OnWindowStateChange;
    std::function<void()> OnClose;
    // Files dragged from the desktop: a drag is accepted when one of its local files passes
    // OnCanDropFile, and dropping it hands the first such file to OnDropFile.
    std::function<bool(const std::string& file)> OnCanDropFile;
    std::function<void(const std::string& file)> OnDropFile;

private:
    friend struct TFormImpl;
    std::unique_ptr<TFormImpl> FImpl;
    int FModalResult = mrNone;
};

// A child window filling its form that a component paints into a bitmap; it reports mouse,
// resize and paint.
class TPaintBox {
public:
    explicit TPaintBox(TForm& parent);
    ~TPaintBox();
    TPaintBox(const TPaintBox&) = delete;
    TPaintBox& operator=(const TPaintBox&) = delete;

    void* Widget() const;
    int ClientWidth() const;
    int ClientHeight() const;
    void Invalidate();
    void SetCursor(int cursor);

    // Paints the client area: the handler draws into a bitmap of the client size.
    std::function<void(TBitmap& bmp)> OnPaint;
    std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown;
    std::function<void(TShiftState, int, int)> OnMouseMove;
    std::function<void()> OnMouseLeave;
    std::function<void()> OnResize;

private:
    std::unique_ptr<TPaintBoxImpl> FImpl;
};

class TTimer {
public:
    TTimer();
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    bool Enabled() const;
    // Enabling (again) starts the interval from now.
    void SetEnabled(bool enabled);
    int Interval() const;
    void SetInterval(int ms);
    std::function<void()> OnTimer;

private:
    std::unique_ptr<TTimerImpl> FImpl;
};

class TOpenDialog {
public:
    std::string Title;
    std::string DefaultExt;
    // "Name|pattern;pattern|Name|pattern" pairs.
    std::string Filter;
    int FilterIndex = 1;
    std::string FileName;
    // Asks for a file; true with FileName set when the user confirmed.
    bool Execute();
};
// Tests answer file dialogs through this hook instead of the real dialog (nullptr: real dialog).
using TOpenDialogHook = std::function<bool(TOpenDialog& dialog)>;
void SetOpenDialogHook(TOpenDialogHook hook);

inline constexpr int MB_OK = 0x0, MB_ICONERROR = 0x10, MB_ICONINFORMATION = 0x40, IDOK = 1;
int MessageBox(const std::string& text, const std::string& caption, int flags);
void ShowMessage(const std::string& text);
// Tests see message boxes through this hook instead of a modal box (nullptr: real box).
using TMessageBoxHook = std::function<int(const std::string& text, const std::string& caption, int flags)>;
void SetMessageBoxHook(TMessageBoxHook hook);

// Asks for a line of text: true with value changed when the user confirmed. With items, the
// line is picked from them or typed (value starts as the one shown first).
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value,
                const std::vector<std::string>& items = {});
// Tests answer input queries through this hook instead of a modal box (nullptr: real box).
using TInputQueryHook = std::function<bool(const std::string& caption, const std::string& prompt, std::string& value,
                                           const std::vector<std::string>& items)>;
void SetInputQueryHook(TInputQueryHook hook);

// Tests answer modal forms through this hook instead of a modal loop (nullptr: real loop).
void SetModalHook(std::function<int(TForm& form)> hook);

// The screen cursor: crHourGlass while busy, crDefault otherwise.
void SetScreenCursor(int cursor);
int ScreenCursor();

// Synthetic input for tests, sent through the platform's event queue to a widget.
void SendMouseMove(void* widget, int x, int y);
void SendMouseClick(void* widget, TMouseButton button, int x, int y);
void SendKeyDown(void* widget, int virtualKey);
void SendResize(void* topWidget, int clientWidth, int clientHeight);
