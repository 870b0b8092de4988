#pragma once

#include <QString>

// The folder that holds whois.ini and domscout.ini: $DOMSCOUT_HOME when set,
// else the program's own folder when it is writable (portable use), else
// $XDG_CONFIG_HOME/domscout (created when missing).
QString DataFolder();

// The user's config folder for this program: $XDG_CONFIG_HOME/domscout, else
// ~/.config/domscout. Not created here.
QString UserConfigFolder();
