#include "base/CommandLine.h"

#include <algorithm>

namespace {

QString Dashed(const QString &name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

} // namespace

CommandLine::CommandLine(std::vector<Option> options)
    : m_options(std::move(options))
{
    // Long options only with two dashes, so that a stray "-journal" is not taken for one.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const Option &option : m_options) {
        for ([[maybe_unused]] const QString &name : option.names)
            Q_ASSERT(name.size() > 1 || option.valueName.isEmpty()); // a short option is a switch (see Walk)
        m_parser.addOption(QCommandLineOption(option.names, option.description, option.valueName));
    }
}

bool CommandLine::Parse(const QStringList &arguments)
{
    // QCommandLineParser skips the program's name, which it is not given.
    const bool parsed = m_parser.parse(QStringList {QString()} + arguments);
    Walk(arguments);
    if (parsed)
        m_error.clear();
    else if (m_error.isEmpty())
        m_error = QStringLiteral("аргументы не поняты: %1").arg(m_parser.errorText());
    return parsed;
}

bool CommandLine::ParseOptionsOnly(const QStringList &arguments)
{
    if (!Parse(arguments))
        return false;
    const QStringList positional = Positional();
    if (!positional.isEmpty()) {
        m_error = Unexpected(positional.front());
        return false;
    }
    return true;
}

// Walks the arguments by the parser's rules, for what it does not tell: where the arguments that are no
// options stand, and the first argument it could not take, in the order given, as it was written (its own
// words are English and name the option without its dashes).
void CommandLine::Walk(const QStringList &arguments)
{
    const auto find = [this](const QString &name) -> const Option * {
        for (const Option &option : m_options) {
            if (option.names.contains(name))
                return &option;
        }
        return nullptr;
    };
    m_error.clear();
    m_positionalAt.clear();
    const auto fail = [this](const QString &reason) {
        if (m_error.isEmpty())
            m_error = reason;
    };
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            m_positionalAt.push_back(i);
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true; // the rest is no option
        } else if (!argument.startsWith(QLatin1String("--"))) {
            // Short switches, several in one argument.
            for (qsizetype at = 1; at < argument.size(); ++at) {
                if (!find(argument.mid(at, 1))) {
                    fail(Unexpected(argument));
                    break;
                }
            }
        } else {
            const qsizetype assign = argument.indexOf(QLatin1Char('='));
            const Option *option = find(argument.mid(2, assign < 0 ? -1 : assign - 2));
            if (!option || (option->valueName.isEmpty() && assign >= 0))
                fail(Unexpected(argument));
            else if (!option->valueName.isEmpty() && assign < 0 && i + 1 == arguments.size())
                fail(QStringLiteral("после %1 нужно значение").arg(argument));
            else if (!option->valueName.isEmpty() && assign < 0)
                ++i; // its value, whatever it looks like
        }
    }
}

QString CommandLine::Unexpected(const QString &argument)
{
    return QStringLiteral("лишний или неизвестный аргумент «%1»").arg(argument);
}

bool CommandLine::IsSet(const QString &name) const
{
    return m_parser.isSet(name);
}

std::optional<QString> CommandLine::Value(const QString &name, bool first) const
{
    if (!m_parser.isSet(name))
        return std::nullopt;
    const QStringList values = m_parser.values(name);
    if (values.isEmpty())
        return QString(); // given last, without its value
    return first ? values.first() : values.last();
}

std::optional<QString> CommandLine::First(const QString &name) const
{
    return Value(name, true);
}

std::optional<QString> CommandLine::Last(const QString &name) const
{
    return Value(name, false);
}

QStringList CommandLine::Values(const QString &name) const
{
    return m_parser.values(name);
}

QStringList CommandLine::Positional() const
{
    return m_parser.positionalArguments();
}

QString CommandLine::OptionsHelp() const
{
    std::vector<QString> labels;
    qsizetype width = 0;
    for (const Option &option : m_options) {
        QStringList names;
        for (const QString &name : option.names)
            names << Dashed(name);
        QString label = names.join(QStringLiteral(", "));
        if (!option.valueName.isEmpty())
            label += QLatin1Char(' ') + option.valueName;
        width = std::max(width, label.size());
        labels.push_back(label);
    }
    QString text;
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const QStringList lines = m_options[i].description.split(QLatin1Char('\n'));
        text += QStringLiteral("  ") + labels[i].leftJustified(width + 3) + lines.front() + QLatin1Char('\n');
        for (qsizetype line = 1; line < lines.size(); ++line)
            text += QString(width + 5, QLatin1Char(' ')) + lines[line] + QLatin1Char('\n');
    }
    return text;
}
