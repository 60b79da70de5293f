// Starting programs, folders and documents. Never through a shell: a program
// gets an argument list, a document or folder goes to the desktop's opener.
#pragma once

#include <QString>
#include <QStringList>

namespace ovl {

// Starts `program` (a path or a name looked up in PATH) detached. Returns
// false when it cannot be found or started.
bool StartProgram(const QString& program, const QStringList& arguments);

// Opens a local file or folder with the desktop's default application.
bool OpenLocalPath(const QString& path);

}  // namespace ovl
