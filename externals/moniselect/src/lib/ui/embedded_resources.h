#pragma once
// Files built into the program (generated at build time from resources/).

#include <cstddef>

// The Montserrat font file, the resource with the id 777.
extern const unsigned char embeddedFontMontserrat[];
extern const size_t embeddedFontMontserratSize;

// The zip archive of the help pages and their pictures.
extern const unsigned char embeddedHelpArchive[];
extern const size_t embeddedHelpArchiveSize;
