#pragma once

class QString;

// Whether a file lies on another computer: on Windows a UNC path (\\server\share\…) or a drive that maps a
// network share; on Linux never, as there a network file system looks like any other and the journal's
// setting is left as it is. A relative path counts from the current folder.
bool IsNetworkPath(const QString &path);
