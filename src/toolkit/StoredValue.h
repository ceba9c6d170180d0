#pragma once

#include "base/Exception.h"
#include "base/Win1251.h"

#include <QString>
#include <cstddef>

// Values that stored layouts give by name ("alClient", "bvNone", "clBlue", "psSolid", ...).

// A name that no table of the toolkit holds is a fault of the layout.
[[noreturn]] inline void ThrowInvalidValue(const QString &name)
{
    throw EReadError("Invalid property value: "_ansi + Win1251::FromDisplay(name));
}

// The entry of `table` whose `name` member is `name`.
template <class Entry, std::size_t N> const Entry &EntryNamed(const Entry (&table)[N], const QString &name)
{
    for (const Entry &entry : table) {
        if (name == QLatin1String(entry.name))
            return entry;
    }
    ThrowInvalidValue(name);
}
