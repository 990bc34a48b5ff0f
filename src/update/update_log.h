#pragma once
// The update check's log lines, all at the information level.

class QString;

void logUpdate(const QString& text);
// Written only while debug logging is on.
void logUpdateDebug(const QString& text);
