#pragma once
// The update check's log lines, at the information level unless said.

class QString;

void logUpdate(const QString& text);
void logUpdateWarning(const QString& text);
// Written only while debug logging is on.
void logUpdateDebug(const QString& text);
