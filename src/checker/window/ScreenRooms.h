#pragma once

#include "checker/core/ReportText.h"

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

class TForm2;

// The room a line of text has in the test window on the screens a school has, in pixels: taken from the
// window's own widgets laid out at the maximised size on each screen, with the style's own measures.
class ScreenRooms {
public:
    // The test window's client size on `screen`, maximised inside the window frame.
    static QSize ClientOn(QSize screen);

    // Lays out the question display of `form` on each screen and puts it back as it was.
    void Measure(TForm2 *form);
    // Whether a question's (`caption`) or an option's shown text is wider than its room on some screen.
    bool TooWide(const QString &shown, bool caption);
    // How much of the text each screen shows.
    std::vector<ReportText::ScreenFit> Fitting(const QString &shown, bool caption) const;

private:
    struct Screen {
        QSize size;
        int captionRoom = 0;
        int optionRoom = 0;
    };
    // The metrics of the captions' or the options' font, with the advance of each character met so far: the
    // sum of those bounds a text's width without laying it out, which most texts fit by far.
    struct Font {
        Font(const QFont &font, int narrowestRoom);
        // The text fits the room on every screen; false when that takes measuring it whole.
        bool SurelyFits(const QString &text);
        QFontMetrics metrics;
        int room; // the least room of all screens, in pixels
        std::vector<int> advances; // by UTF-16 code unit; -1 until measured
    };

    static int Room(const Screen &screen, bool caption)
    {
        return caption ? screen.captionRoom : screen.optionRoom;
    }

    std::vector<Screen> m_screens;
    std::optional<Font> m_caption;
    std::optional<Font> m_option;
};
