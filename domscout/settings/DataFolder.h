#pragma once

#include <QString>

// The folder that holds whois.ini and domscout.ini: $DOMSCOUT_HOME when set,
// else the program's own folder when it is a portable one, else
// $XDG_CONFIG_HOME/domscout (created when missing).
QString DataFolder();

// True for a folder the program may keep its data in beside itself: one it
// may write to that is not where programs are installed (/usr/bin and the
// like, the build's install folder).
bool IsPortableFolder(const QString &programFolder);

// The user's config folder for this program: $XDG_CONFIG_HOME/domscout, else
// ~/.config/domscout. Not created here.
QString UserConfigFolder();
