#pragma once
// The update check's own texts: the built-in page shown before a check and
// around its errors, the contact fragment, the network errors' names, and
// the device words sent to the server.

#include <QNetworkReply>
#include <QString>

#include <cstdint>

// Six lines: the current version, "Check for updates.", the link that lists
// the sent facts, and a red line for "$error$".
QString builtInUpdatePage();

// "Please <a href="mailto:...">contact support</a>."
QString updateContactFragment();

// "Connection Refused" for ConnectionRefusedError, ...; "Unknown Error" for
// a code without a name.
QString networkErrorText(QNetworkReply::NetworkError code);

// The word of a device model ("tarvo2.1"); empty for 0 and unknown models.
const char* deviceTypeWord(uint32_t model);
