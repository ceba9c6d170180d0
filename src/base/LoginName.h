#pragma once

class QString;

// The name the user logged in with (the account's, not a display name); empty when the system names none.
QString LoginName();
