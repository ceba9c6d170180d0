#pragma once

#include "TComponent.h"
#include "TForm.h"
#include "base/Exception.h"

#include <QString>
#include <functional>
#include <new>
#include <vector>

// The application object: it creates and owns the forms, runs the event loop until the main form closes,
// and shows the exceptions that escape event handlers in its error box. On Windows its own window, captioned
// with the title, owns the forms and the error box. Create it after the QApplication;
// it sets the global `Application` for its lifetime.
class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;
    TApplication(const TApplication &) = delete;
    TApplication &operator=(const TApplication &) = delete;

    void Initialize() { }

    // Stores the new form in `reference` before its constructor runs; resets it to null when construction
    // throws. The first form created becomes the main form. Forms are destroyed newest first with the
    // application, and their globals are reset then.
    template <class T> void CreateForm(T *&reference)
    {
        void *memory = ::operator new(sizeof(T));
        reference = static_cast<T *>(memory);
        T *form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            reference = nullptr;
            ::operator delete(memory);
            throw;
        }
        try {
            form->Loaded();
        } catch (...) {
            reference = nullptr;
            delete form;
            throw;
        }
        AddForm(form, [&reference] { reference = nullptr; });
    }

    // Shows the main form, maximized or minimized when the program was started so, and runs the event loop
    // until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return m_terminated; }

    // The modal error box: the message with a full stop added when its last byte sorts above ".", the title
    // as caption, the error icon and an OK button.
    void ShowException(const Exception &e);

    TForm *MainForm = nullptr;
    // The executable's file name up to its first ".", every character after the first in lower case.
    const AnsiString Title;

    // Makes the form's native window, about to be shown, one of the application's own window's (where
    // there is one: base/ApplicationWindow.h), so that the taskbar shows one button for the program.
    void Adopt(TForm &form);

    static AnsiString TitleFromFileName(const QString &path);
    static AnsiString ErrorBoxText(const AnsiString &message);

private:
    void AddForm(TForm *form, std::function<void()> resetGlobal);
    void ShowError(std::exception_ptr error);

    struct OwnedForm {
        TForm *form;
        std::function<void()> resetGlobal;
    };
    std::vector<OwnedForm> m_forms;
    bool m_terminated = false;
    bool m_running = false;
    bool m_ownWindow = false; // the application's own window exists
};

extern TApplication *Application;
