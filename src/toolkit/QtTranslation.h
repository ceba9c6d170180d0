#pragma once

// Qt's own words (the standard buttons, the file, print and progress dialogs, an edit box's menu) in Russian,
// like everything else the programs show. They come from Qt's translation catalogue qtbase_ru.qm in Qt's
// translations folder (Debian: qt6-translations-l10n) or, for a copy of the program carried with its Qt
// libraries, in a folder "translations" beside the executable, and the few it lacks from MissingQtWords.
// Without either folder's catalogue Qt keeps its English words.
// Call once, after the application object exists. True when the catalogue was loaded.
bool LoadQtTranslation();
