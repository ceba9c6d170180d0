#include "TForm.h"

#include "Align.h"
#include "ControlFactory.h"
#include "Dispatch.h"
#include "Graphics.h"
#include "StoredValue.h"
#include "TApplication.h"
#include "base/Exception.h"
#include "base/Win1251.h"
#include "base/WindowFrame.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace {

AnsiString Ansi(const QString &text)
{
    return Win1251::FromDisplay(text);
}

bool IsEventName(const QString &name)
{
    return name.size() > 2 && name.startsWith(QLatin1String("On")) && name.at(2).isUpper();
}

} // namespace

TForm::TForm(TComponent *, const char *className)
    : QWidget(nullptr)
    , m_className(QString::fromLatin1(className))
{
    Name = AnsiString(className);
    setAttribute(Qt::WA_QuitOnClose, false); // the application decides when a run ends
    LoadLayout();
}

TForm::~TForm() = default;

void TForm::LoadLayout()
{
    QFile file(QStringLiteral(":/forms/") + m_className);
    if (!file.open(QIODevice::ReadOnly))
        throw EResNotFound("Resource "_ansi + Ansi(m_className) + " not found"_ansi);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw EReadError("Error reading "_ansi + Ansi(m_className) + ": "_ansi + Ansi(error.errorString()));
    const QJsonObject stored = document.object();
    if (stored.value(QLatin1String("class")).toString() != m_className)
        throw EReadError("Error reading "_ansi + Ansi(m_className) + ": wrong class"_ansi);
    Name = Ansi(stored.value(QLatin1String("name")).toString());
    setObjectName(stored.value(QLatin1String("name")).toString());

    ApplyProperties(this, stored);
    CreateControls(this, stored.value(QLatin1String("controls")));
    SetTabOrder();
    AlignControls(this, rect());
}

void TForm::ApplyProperties(TControl *control, const QJsonObject &stored)
{
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("class") || key == QLatin1String("name") || key == QLatin1String("controls"))
            continue;
        if (IsEventName(key)) {
            m_pending.push_back({control == this ? nullptr : control, key, it.value().toString()});
            continue;
        }
        if (!control->ApplyProperty(key, it.value()))
            throw EReadError("Error reading "_ansi + Ansi(m_className) + ": property "_ansi + Ansi(key)
                + " does not exist"_ansi);
    }
}

void TForm::CreateControls(QWidget *parent, const QJsonValue &controls)
{
    for (const QJsonValue &value : controls.toArray()) {
        const QJsonObject stored = value.toObject();
        const QString className = stored.value(QLatin1String("class")).toString();
        const QString name = stored.value(QLatin1String("name")).toString();
        TControl *control = CreateControl(className, parent);
        if (!control)
            throw EReadError("Class "_ansi + Ansi(className) + " not found"_ansi);
        if (name.isEmpty() || !m_components.emplace(name, control).second) {
            delete control->Widget();
            throw EReadError(
                "Error reading "_ansi + Ansi(m_className) + ": bad control name "_ansi + Ansi(name));
        }
        control->Name = Ansi(name);
        control->Widget()->setObjectName(name);
        ApplyProperties(control, stored);
        CreateControls(control->Widget(), stored.value(QLatin1String("controls")));
        AlignControls(control->Widget(), control->Widget()->contentsRect());
    }
}

// The tab chain runs through each container's children in their stored order, a container's own children
// coming right after it.
void TForm::SetTabOrder()
{
    std::vector<QWidget *> chain;
    std::function<void(QWidget *)> walk = [&](QWidget *parent) {
        std::vector<TControl *> children;
        for (QObject *child : parent->children()) {
            if (auto *control = dynamic_cast<TControl *>(child))
                children.push_back(control);
        }
        std::stable_sort(children.begin(), children.end(),
            [](const TControl *a, const TControl *b) { return a->TabOrder < b->TabOrder; });
        for (TControl *control : children) {
            QWidget *widget = control->Widget();
            if (widget->focusPolicy() & Qt::TabFocus)
                chain.push_back(widget);
            walk(widget);
        }
    };
    walk(this);
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

bool TForm::ApplyProperty(const QString &name, const QJsonValue &value)
{
    if (name == QLatin1String("Caption")) {
        SetCaption(Ansi(value.toString()));
    } else if (name == QLatin1String("Left")) {
        m_storedPlace.setX(value.toInt());
        move(value.toInt(), y());
    } else if (name == QLatin1String("Top")) {
        m_storedPlace.setY(value.toInt());
        move(x(), value.toInt());
    } else if (name == QLatin1String("Width")) {
        m_storedSize.setWidth(value.toInt());
        resize(std::max(0, value.toInt() - FrameWidth), height());
    } else if (name == QLatin1String("Height")) {
        m_storedSize.setHeight(value.toInt());
        resize(width(), std::max(0, value.toInt() - FrameHeight));
    } else if (name == QLatin1String("ClientWidth")) {
        m_clientSized = true;
        resize(value.toInt(), height());
    } else if (name == QLatin1String("ClientHeight")) {
        m_clientSized = true;
        resize(width(), value.toInt());
    } else if (name == QLatin1String("Position")) {
        static const struct {
            const char *name;
            TPosition position;
        } names[] = {{"poDesigned", poDesigned}, {"poDesktopCenter", poDesktopCenter}};
        Position = EntryNamed(names, value.toString()).position;
    } else if (name == QLatin1String("WindowState")) {
        static const struct {
            const char *name;
            TWindowState state;
        } names[] = {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}};
        WindowState = EntryNamed(names, value.toString()).state;
    } else if (name == QLatin1String("BorderStyle")) {
        if (value.toString() != QLatin1String("bsSizeable"))
            return false;
    } else if (name == QLatin1String("PixelsPerInch") || name == QLatin1String("TextHeight")) {
        // The layouts are made for 96 pixels per inch, which is what Qt's logical pixels are.
    } else {
        return TControl::ApplyProperty(name, value);
    }
    return true;
}

TComponent *TForm::FindComponent(const QString &name) const
{
    const auto found = m_components.find(name);
    return found == m_components.end() ? nullptr : found->second;
}

void TForm::ThrowMissing(const char *name) const
{
    throw EReadError(
        "Error reading "_ansi + Ansi(m_className) + ": control "_ansi + AnsiString(name) + " not found"_ansi);
}

void TForm::BindEvent(const char *handlerName, TNotifyEvent handler)
{
    const QString name = QString::fromLatin1(handlerName);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->handler != name) {
            ++it;
            continue;
        }
        const bool known = it->control ? it->control->ApplyEvent(it->event, handler)
                                       : (it->event == QLatin1String("OnShow") && (OnShow = handler, true));
        if (!known)
            throw EReadError("Error reading "_ansi + Ansi(m_className) + ": event "_ansi + Ansi(it->event)
                + " does not exist"_ansi);
        it = m_pending.erase(it);
    }
}

void TForm::BindCloseEvent(const char *handlerName, TCloseEvent handler)
{
    const QString name = QString::fromLatin1(handlerName);
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->handler == name && !it->control && it->event == QLatin1String("OnClose")) {
            OnClose = handler;
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

void TForm::Loaded()
{
    if (!m_pending.empty())
        throw EReadError("Error reading "_ansi + Ansi(m_className) + ": handler "_ansi
            + Ansi(m_pending.front().handler) + " not found"_ansi);
}

AnsiString TForm::GetCaption() const
{
    return m_caption;
}

void TForm::SetCaption(const AnsiString &text)
{
    if (!Assign(m_caption, text))
        return;
    setWindowTitle(Win1251::ToDisplay(text));
}

void TForm::Show()
{
    if (isVisible()) {
        if (isMinimized()) // back to the state it had before it was minimized
            setWindowState(windowState() & ~Qt::WindowMinimized);
        raise();
        activateWindow();
        return;
    }
    const QMargins frame = m_shownBefore ? QMargins() : FitToFrame();
    if (!m_shownBefore && Position == poDesktopCenter) {
        // Centred on the virtual desktop that spans all screens, by the window's outer size.
        QRect desktop;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            desktop = screen->virtualGeometry();
        const int outerWidth = width() + (frame.isNull() ? FrameWidth : frame.left() + frame.right());
        const int outerHeight = height() + (frame.isNull() ? FrameHeight : frame.top() + frame.bottom());
        const QPoint outer(desktop.x() + std::max(0, (desktop.width() - outerWidth) / 2),
            desktop.y() + std::max(0, (desktop.height() - outerHeight) / 2));
        if (frame.isNull())
            move(outer);
        else // the client area's place, inside the frame's corner
            setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
    }
    Dispatch::Notify(OnShow, this);
    m_shownBefore = true;
    ShowInState(WindowState);
    raise();
    activateWindow();
    if (!m_focusSet) {
        // The first time the form is shown, the focus goes to the first control of the tab chain.
        m_focusSet = true;
        QWidget *first = nextInFocusChain();
        while (first && first != this
            && !(first->isVisibleTo(this) && first->isEnabled() && (first->focusPolicy() & Qt::TabFocus)))
            first = first->nextInFocusChain();
        if (first && first != this)
            first->setFocus(Qt::ActiveWindowFocusReason);
    }
}

QMargins TForm::FitToFrame()
{
    // Only the system's own windows and an X11 window manager can tell the frame; Qt's offscreen platform
    // has one of its own invention, and elsewhere the designed frame stands.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("windows") && platform != QLatin1String("xcb"))
        return {};
    const QMargins physical = WindowFrame(winId());
    if (physical.isNull())
        return {};
    // The system's frame is in the screen's pixels, the widget's geometry in Qt's scaled ones (125 %: 1.25).
    const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : 1.0;
    const auto scaled = [ratio](int pixels) { return static_cast<int>(std::lround(pixels / ratio)); };
    const QMargins frame(
        scaled(physical.left()), scaled(physical.top()), scaled(physical.right()), scaled(physical.bottom()));
    // The stored sizes are outer sizes: the client area is what the real frame leaves of them, and the
    // stored place is where the frame's corner goes.
    const QSize client = m_clientSized
        ? size()
        : QSize(std::max(0, m_storedSize.width() - frame.left() - frame.right()),
            std::max(0, m_storedSize.height() - frame.top() - frame.bottom()));
    setGeometry(QRect(m_storedPlace + QPoint(frame.left(), frame.top()), client));
    return frame;
}

void TForm::ShowInState(TWindowState state)
{
    // Qt asks the window manager for a state only when its own idea of the state changes, and leaves the
    // request to map the window iconic or normal as its last change set it. Once the window has been
    // minimized, both can be out of date when it is shown again after a close: still minimized to Qt, it
    // would be mapped as it is, or mapped iconic though it was restored before the close. A new native
    // window asks for the state wanted before it is mapped.
    if (m_minimizedSinceCreated && windowHandle())
        windowHandle()->destroy();
    if (Application)
        Application->Adopt(*this);
    switch (state) {
    case wsMaximized:
        showMaximized();
        break;
    case wsMinimized:
        showMinimized();
        break;
    case wsNormal:
        showNormal();
        break;
    }
    m_minimizedSinceCreated = isMinimized();
}

void TForm::Close()
{
    TCloseAction action = caHide;
    if (OnClose)
        OnClose(this, action);
    if (action == caNone)
        return;
    // The one place where a form calls back into the application object: closing the main form ends the
    // loop. Both live in this layer, so the circle stays inside it; a signal would only hide the same call.
    if (Application && Application->MainForm == this) {
        Application->Terminate();
        return;
    }
    if (action == caMinimize)
        showMinimized();
    else
        hide();
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The close box and Alt+F4 go through Close(), which hides the window or ends the application itself.
    event->ignore();
    Dispatch::Run([this] { Close(); });
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    AlignControls(this, rect());
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && windowState() & Qt::WindowMinimized)
        m_minimizedSinceCreated = true;
    if (event->type() == QEvent::WindowStateChange && isVisible()) {
        const Qt::WindowStates state = windowState();
        WindowState = state & Qt::WindowMinimized ? wsMinimized
            : state & Qt::WindowMaximized         ? wsMaximized
                                                  : wsNormal;
    }
}
