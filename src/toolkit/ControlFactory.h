#pragma once

class QString;
class QWidget;
class TControl;

// Creates a control of the named class ("TEdit", "TButton", ...) as a child of `parent`; null for a class
// that the toolkit does not have.
TControl *CreateControl(const QString &className, QWidget *parent);
