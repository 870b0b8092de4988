#pragma once

#include <QString>

// Holds an exclusive lock on a file named after `name` in the user's runtime
// folder for as long as the process lives. False when another process holds
// it already.
bool AcquireSingleInstanceLock(const QString &name);
