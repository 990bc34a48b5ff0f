#pragma once
// What the update dialog shows of a server page: its text in paragraphs with
// their alignment, links, bold, italic, underline and colour, and nothing
// else. The page is read by Qt's HTML parser in a document that loads no
// resource (no image, style sheet or other file, no data: URL, nothing from
// the network) and is never laid out; what is shown is built anew from the
// text, so that the label that shows it loads nothing either, and its layout
// stays flat and short.

#include <QDataStream>
#include <QRgb>
#include <QString>

#include <optional>
#include <vector>

// Caps on what is shown: characters of text and link addresses together,
// and paragraphs; the rest of a page is cut.
inline constexpr int maxShownCharacters = 4096;
inline constexpr int maxShownParagraphs = 64;

// The longest page under the caps in its stream form (operator<< below): a
// count; per paragraph its alignment and run count; per run its text and its
// address (a length and UTF-16 units each), four flags and a colour. Each
// run holds at least one character, so there are no more runs than characters.
inline constexpr qsizetype maxShownPageBytes =
    4 + maxShownParagraphs * (1 + 4) + maxShownCharacters * (4 + 4 + 4 + 4) + maxShownCharacters * 2;

struct ShownPage {
    enum class Alignment : quint8 { left, right, center, justify };
    struct Run {
        QString text;
        QString link; // empty: no link
        bool bold = false;
        bool italic = false;
        bool underline = false;
        std::optional<QRgb> colour;
    };
    struct Paragraph {
        Alignment alignment = Alignment::left;
        std::vector<Run> runs;
    };
    std::vector<Paragraph> paragraphs;
};

// Reads an HTML page; its images and everything it would load are left out.
ShownPage shownPageOf(const QString& html);

// The page under the caps, as shownPageOf cuts it.
ShownPage cappedPage(ShownPage page);

// The rich text for a label: paragraphs, spans, links and line breaks only;
// words too long for a line get break opportunities (zero-width spaces).
QString shownPageHtml(const ShownPage& page);

QDataStream& operator<<(QDataStream& stream, const ShownPage& page);
QDataStream& operator>>(QDataStream& stream, ShownPage& page);
