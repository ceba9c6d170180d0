#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The command line of one of our programs, read by QCommandLineParser from the arguments main was given
// (Qt itself sees only the program's name), with its reasons and its list of options in Russian. Each
// program names its options once, in one table, which both the parsing and its --help read.
class CommandLine {
public:
    struct Option {
        QStringList names; // without dashes: "h", "help"; one letter is a short option
        QString valueName; // "URI" for an option that takes a value; empty for a switch
        QString description; // Russian, for --help; "\n" starts a further line
    };

    explicit CommandLine(std::vector<Option> options);

    // `arguments` without the program's name. False when an option is unknown, lacks its value or has one it
    // does not take; what could be read is still there, and Error() says what went wrong. Arguments that are
    // not options are left to the program (Positional).
    bool Parse(const QStringList &arguments);
    // As Parse, for a program that takes options only: an argument that is no option is refused too.
    bool ParseOptionsOnly(const QStringList &arguments);
    // Russian, for the program to put after its name: "лишний или неизвестный аргумент «--all»".
    QString Error() const { return m_error; }

    bool IsSet(const QString &name) const;
    // The value of the first or the last time the option was given; an empty text when it lacked its value.
    std::optional<QString> First(const QString &name) const;
    std::optional<QString> Last(const QString &name) const;
    QStringList Values(const QString &name) const;
    QStringList Positional() const;
    // Where they stand in the arguments given to Parse, for a program that needs their bytes as main got them
    // (a file's name in another encoding than the locale's).
    std::vector<qsizetype> PositionalIndices() const { return m_positionalAt; }

    // One line per option, "  -h, --help   показать эту справку", the descriptions aligned.
    QString OptionsHelp() const;

    // The reason for an argument the program does not take.
    static QString Unexpected(const QString &argument);

private:
    std::optional<QString> Value(const QString &name, bool first) const;
    void Walk(const QStringList &arguments);

    std::vector<Option> m_options;
    QCommandLineParser m_parser;
    QString m_error;
    std::vector<qsizetype> m_positionalAt;
};
