/*
 * Turns HTML into a ShownPage of paragraphs made of styled runs, keeps it under paragraph and
 * character caps, carries it through QDataStream, and writes it back as a narrow subset of HTML.
 * shownPageOf parses with an InertDocument, skips images and keeps only alignment, bold, italic,
 * underline, solid colour and link. CappedPage enforces the caps both there and in cappedPage,
 * which cuts a page that arrived from elsewhere. shownPageHtml escapes all text and adds
 * zero-width spaces inside long words so that a label can wrap them.
 */
#include "shown_page.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// A document that loads nothing its page names.
class InertDocument : public QTextDocument {
protected:
    // An empty variant for every resource means nothing the page names, such as images or style
    // sheets, is loaded.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

ShownPage::Alignment alignmentOf(Qt::Alignment alignment)
{
    // Vertical bits and AlignAbsolute are masked off, so right plus top still maps to right, and
    // left or any unknown value maps to left.
    switch (alignment & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
    case Qt::AlignRight: return ShownPage::Alignment::right;
    case Qt::AlignHCenter: return ShownPage::Alignment::center;
    case Qt::AlignJustify: return ShownPage::Alignment::justify;
    default: return ShownPage::Alignment::left;
    }
}

ShownPage::Run runOf(const QTextCharFormat& format, const QString& text)
{
    ShownPage::Run run;
    run.text = text;
    if (format.isAnchor())
        run.link = format.anchorHref();
    run.bold = format.fontWeight() > QFont::Normal;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    // Only a solid foreground brush gives a colour; an unset or gradient brush leaves the label's
    // own colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() == Qt::SolidPattern)
        run.colour = format.foreground().color().rgb();
    return run;
}

QString alignmentName(ShownPage::Alignment alignment)
{
    switch (alignment) {
    case ShownPage::Alignment::right: return QStringLiteral("right");
    case ShownPage::Alignment::center: return QStringLiteral("center");
    case ShownPage::Alignment::justify: return QStringLiteral("justify");
    case ShownPage::Alignment::left: break;
    }
    return QStringLiteral("left");
}

QString runHtml(const ShownPage::Run& run)
{
    QString style;
    if (run.bold)
        style += QStringLiteral("font-weight:600;");
    if (run.italic)
        style += QStringLiteral("font-style:italic;");
    // A link keeps the look the label gives links.
    if (run.link.isEmpty() && run.underline)
        style += QStringLiteral("text-decoration:underline;");
    if (run.link.isEmpty() && run.colour)
        style += QStringLiteral("color:") + QColor(*run.colour).name() + QLatin1Char(';');
    // QTextDocument holds a line break inside a paragraph as QChar::LineSeparator, which becomes
    // <br/> again after escaping.
    QString html = run.text.toHtmlEscaped().replace(QChar::LineSeparator, QStringLiteral("<br/>"));
    if (!style.isEmpty())
        html = QStringLiteral("<span style=\"") + style + QStringLiteral("\">") + html + QStringLiteral("</span>");
    // The link wraps the span, and its address is escaped so it cannot close the attribute.
    if (!run.link.isEmpty())
        html = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\">") + html + QStringLiteral("</a>");
    return html;
}

// Adds paragraphs under the caps: text past them is cut, an address that
// does not fit any more is left out (a cut one would lead elsewhere), and
// runs and paragraphs left empty go.
class CappedPage {
public:
    // characters_ counts the text and the kept link of each run; add never lets it pass the cap,
    // so an equality test is enough.
    bool full() const { return int(page.paragraphs.size()) == maxShownParagraphs || characters_ == maxShownCharacters; }

    void add(ShownPage::Paragraph paragraph)
    {
        if (full())
            return;
        ShownPage::Paragraph kept;
        kept.alignment = paragraph.alignment;
        for (ShownPage::Run& run : paragraph.runs) {
            // For example, with 10 characters left, a 15-character run with an 8-character link
            // keeps 10 characters of text and loses its link, which fills the page; later runs are
            // cut to nothing and dropped.
            run.text.truncate(maxShownCharacters - characters_);
            if (run.link.size() > maxShownCharacters - characters_ - run.text.size())
                run.link.clear();
            characters_ += run.text.size() + run.link.size();
            if (!run.text.isEmpty())
                kept.runs.push_back(std::move(run));
        }
        if (!kept.runs.empty())
            page.paragraphs.push_back(std::move(kept));
    }

    ShownPage page;

private:
    int characters_ = 0;
};

// Words of more graphemes than this get a break opportunity after each
// further one, so that a label wraps them at its width instead of growing
// as wide as the word; shorter words keep to the usual line breaking.
constexpr int longestUnbrokenWord = 24;

// Where a paragraph's text gets the extra break opportunities.
std::vector<int> breaksInLongWords(const QString& text)
{
    std::vector<int> breaks;
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int graphemesInWord = 0;
    // Visits the grapheme boundaries inside the text. A line-break opportunity resets the count;
    // otherwise, from the 24th grapheme on, each boundary not before a space gets a break. A
    // 30-grapheme text without opportunities gets breaks at offsets 24 through 29.
    for (int at = graphemes.toNextBoundary(); at > 0 && at < text.size(); at = graphemes.toNextBoundary()) {
        lines.setPosition(at);
        if (lines.isAtBoundary())
            graphemesInWord = 0;
        else if (++graphemesInWord >= longestUnbrokenWord && !text.at(at).isSpace())
            breaks.push_back(at);
    }
    return breaks;
}

} // namespace

ShownPage shownPageOf(const QString& html)
{
    InertDocument document;
    document.setHtml(html);
    CappedPage capped;
    for (QTextBlock block = document.begin(); block.isValid() && !capped.full(); block = block.next()) {
        ShownPage::Paragraph paragraph;
        paragraph.alignment = alignmentOf(block.blockFormat().alignment());
        // No more of a block than the caps could keep.
        int characters = 0;
        // Stops copying a block's fragments once enough text has been gathered for the cap, so a
        // huge block is not copied whole; CappedPage::add does the exact cut.
        for (auto fragment = block.begin(); !fragment.atEnd() && characters < maxShownCharacters; ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat())
                continue;
            // Object replacement characters stand for inline objects, which are not shown.
            paragraph.runs.push_back(runOf(format, fragment.fragment().text().remove(QChar::ObjectReplacementCharacter)));
            characters += paragraph.runs.back().text.size();
        }
        capped.add(std::move(paragraph));
    }
    return std::move(capped.page);
}

ShownPage cappedPage(ShownPage page)
{
    CappedPage capped;
    for (ShownPage::Paragraph& paragraph : page.paragraphs)
        capped.add(std::move(paragraph));
    return std::move(capped.page);
}

QString shownPageHtml(const ShownPage& page)
{
    QString html;
    for (const ShownPage::Paragraph& paragraph : page.paragraphs) {
        // pre-wrap keeps the runs' spaces and line breaks as the document had them.
        html += QStringLiteral("<p style=\"white-space:pre-wrap;text-align:") + alignmentName(paragraph.alignment) +
                QStringLiteral("\">");
        QString text;
        for (const ShownPage::Run& run : paragraph.runs)
            text += run.text;
        // Breaks are found over the whole paragraph, so a word split across runs is counted as
        // one; offset runs on across runs so that each position matches.
        const std::vector<int> breaks = breaksInLongWords(text);
        auto nextBreak = breaks.begin();
        int offset = 0;
        for (ShownPage::Run run : paragraph.runs) {
            QString broken;
            for (const QChar c : run.text) {
                if (nextBreak != breaks.end() && *nextBreak == offset) {
                    // The zero-width space goes before the character at the break offset and
                    // passes through escaping unchanged.
                    broken += QChar(0x200B); // zero-width space
                    ++nextBreak;
                }
                broken += c;
                ++offset;
            }
            run.text = broken;
            html += runHtml(run);
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

QDataStream& operator<<(QDataStream& stream, const ShownPage& page)
{
    stream << quint32(page.paragraphs.size());
    for (const ShownPage::Paragraph& paragraph : page.paragraphs) {
        stream << quint8(paragraph.alignment) << quint32(paragraph.runs.size());
        for (const ShownPage::Run& run : paragraph.runs)
            stream << run.text << run.link << run.bold << run.italic << run.underline << run.colour.has_value()
                   << run.colour.value_or(0);
    }
    return stream;
}

QDataStream& operator>>(QDataStream& stream, ShownPage& page)
{
    page = {};
    quint32 paragraphs = 0;
    stream >> paragraphs;
    // The loops stop once the stream fails, so a corrupt count cannot keep appending, and decode
    // then rejects the whole record.
    for (quint32 p = 0; p < paragraphs && stream.status() == QDataStream::Ok; ++p) {
        ShownPage::Paragraph& paragraph = page.paragraphs.emplace_back();
        quint8 alignment = 0;
        quint32 runs = 0;
        stream >> alignment >> runs;
        // Alignment values above justify's fall back to left instead of producing an enumerator
        // that does not exist.
        paragraph.alignment = alignment <= quint8(ShownPage::Alignment::justify) ? ShownPage::Alignment(alignment)
                                                                                 : ShownPage::Alignment::left;
        for (quint32 r = 0; r < runs && stream.status() == QDataStream::Ok; ++r) {
            ShownPage::Run run;
            bool coloured = false;
            QRgb colour = 0;
            stream >> run.text >> run.link >> run.bold >> run.italic >> run.underline >> coloured >> colour;
            if (coloured)
                run.colour = colour;
            paragraph.runs.push_back(std::move(run));
        }
    }
    return stream;
}
