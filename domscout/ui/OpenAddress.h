#pragma once

class QUrl;
class QWidget;

// Hands an address to the desktop's browser or mail program. When the
// address is not valid or nothing could be started, says so in a message
// box and returns false.
bool OpenAddress(QWidget *parent, const QUrl &address);
