/*
 * Looks a class name up in a fixed table that pairs it with a function making that control. The
 * comparison is case-sensitive, and a new control class needs its own entry here to be created by
 * name.
 */
#include "ControlFactory.h"

#include "TButton.h"
#include "TEdit.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TPie.h"
#include "TRadioGroup.h"

#include <QString>

namespace {

template <class T> TControl *Make(QWidget *parent)
{
    return new T(parent);
}

struct Entry {
    const char *className;
    TControl *(*create)(QWidget *parent);
};

const Entry controlClasses[] = {
    {"TButton", &Make<TButton>},
    {"TEdit", &Make<TEdit>},
    {"TLabel", &Make<TLabel>},
    {"TPanel", &Make<TPanel>},
    {"TPie", &Make<TPie>},
    {"TRadioGroup", &Make<TRadioGroup>},
};

} // namespace

TControl *CreateControl(const QString &className, QWidget *parent)
{
    for (const Entry &entry : controlClasses) {
        if (className == QLatin1String(entry.className))
            return entry.create(parent);
    }
    return nullptr;
}
