#pragma once

#include "Property.h"
#include "TComponent.h"

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

enum TPosition { poDesigned, poDesktopCenter };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TObject *Sender, TCloseAction &Action)>;

// A top-level window built from its stored layout: a data file in the executable's resources, named after
// the form's class, that lists the form's properties and its controls with theirs. No code places controls;
// a form class only binds its control fields and event handlers by the names the layout gives them.
class TForm : public QWidget, public TControl {
public:
    // Loads the layout stored as ":/forms/<className>". Throws EResNotFound when it is missing and
    // EReadError when it does not fit.
    TForm(TComponent *Owner, const char *className);
    ~TForm() override;

    QWidget *Widget() override { return this; }
    bool ApplyProperty(const QString &name, const QJsonValue &value) override;

    // Makes the form visible and brings it to the front. OnShow runs only when the form passes from hidden
    // to visible, before the window is displayed; an exception there is shown and the form shown anyway.
    void Show();
    // Runs OnClose with the action "hide". Closing the application's main form ends the application;
    // any other form is hidden.
    void Close();

    AnsiString GetCaption() const;
    void SetCaption(const AnsiString &text);
    TProperty<TForm, AnsiString, &TForm::GetCaption, &TForm::SetCaption> Caption {this};

    TPosition Position = poDesigned;
    // The state the window takes at its next showing: the stored one first, then the last one it had.
    TWindowState WindowState = wsNormal;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;

    // The class name the layout was stored under.
    const QString &ClassName() const { return m_className; }
    TComponent *FindComponent(const QString &name) const;

    // Checks that every event named in the layout found its handler; run once the form class has bound
    // its handlers.
    void Loaded();

    // The frame the window manager adds around the client area of a sizeable window, as the stored outer
    // sizes assume it: the frame taken off them until the real one is known (FitToFrame).
    static constexpr int FrameWidth = 8;
    static constexpr int FrameHeight = 34;

protected:
    template <class T> void Bind(T *&field, const char *name)
    {
        field = dynamic_cast<T *>(FindComponent(QString::fromLatin1(name)));
        if (!field)
            ThrowMissing(name);
    }
    void BindEvent(const char *handlerName, TNotifyEvent handler);
    void BindCloseEvent(const char *handlerName, TCloseEvent handler);

    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct PendingEvent {
        TControl *control; // null for the form's own events
        QString event;
        QString handler;
    };

    void LoadLayout();
    void ApplyProperties(TControl *control, const QJsonObject &stored);
    void CreateControls(QWidget *parent, const QJsonValue &controls);
    void SetTabOrder();
    // Before the first showing, where the real frame is known: the client area and place that give the
    // stored outer size and place. Returns that frame, or none.
    QMargins FitToFrame();
    void ShowInState(TWindowState state);
    [[noreturn]] void ThrowMissing(const char *name) const;

    QString m_className;
    AnsiString m_caption;
    std::map<QString, TControl *> m_components;
    std::vector<PendingEvent> m_pending;
    bool m_shownBefore = false;
    bool m_focusSet = false;
    bool m_minimizedSinceCreated = false; // since its native window was created
    QPoint m_storedPlace; // the stored outer place and size
    QSize m_storedSize;
    bool m_clientSized = false; // the layout gives the client area's size itself
};
