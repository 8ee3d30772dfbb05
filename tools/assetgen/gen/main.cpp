// tavu-assetgen: draws and synthesises the game's built-in pictures and
// sounds into a folder.
//
//   tavu-assetgen --out DIR --font FILE [--manifest FILE] [--only FAMILY,...]
//                 [--preview DIR]
//
// --font is the bold face the wordmark is set in. --manifest names the files
// the build expects (one relative path a line); the run fails when what was
// written differs from it. --preview writes contact sheets for looking at.
#include "draw.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <set>

namespace {

// Collects the listed paths into a set, so duplicates collapse and the order in the file is
// irrelevant. Surrounding whitespace is trimmed, and blank lines or lines starting with # are
// skipped. When the file cannot be opened, ok is false and the set is empty, so the caller must
// test ok before reading the set as "nothing expected".
std::set<QString> readManifest(const QString& path, bool& ok) {
    std::set<QString> names;
    QFile f(path);
    ok = f.open(QIODevice::ReadOnly | QIODevice::Text);
    while (ok && !f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            names.insert(line);
    }
    return names;
}

// Lays the written pictures of one folder out on a grid over a checkerboard.
void writeSheet(const assetgen::Output& out, const QString& folder, const QString& file, int cell) {
    std::vector<QImage> images;
    // The folder argument is a plain prefix of the relative path, so callers pass it with its
    // trailing slash. The pictures are read back from disk, which means the sheet shows what was
    // really saved.
    for (const QString& rel : out.written())
        if (rel.startsWith(folder) && rel.endsWith(QLatin1String(".png")))
            images.emplace_back(out.root() + QLatin1Char('/') + rel);
    if (images.empty())
        return;
    // At most seven columns, with the row count rounded up: 9 pictures give 7 columns and (9 + 6)
    // / 7 = 2 rows. The early return above keeps cols from being zero in this division.
    const int cols = std::min<int>(7, static_cast<int>(images.size()));
    const int rows = (static_cast<int>(images.size()) + cols - 1) / cols;
    QImage sheet = assetgen::newImage(cols * cell, rows * cell, QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&sheet);
    assetgen::setupPainter(p);
    for (int y = 0; y < sheet.height(); y += 16)
        for (int x = 0; x < sheet.width(); x += 16)
            if (((x + y) / 16) % 2)
                p.fillRect(x, y, 16, 16, QColor(0xD4, 0xD4, 0xD4));
    for (std::size_t i = 0; i < images.size(); ++i) {
        const QImage scaled =
            images[i].scaled(cell - 8, cell - 8, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The remainder picks the column and the quotient the row, so with 7 columns picture 8
        // lands in column 1, row 1. The second term centres it in its cell, leaving at least 4
        // pixels on each side.
        const int cx = static_cast<int>(i) % cols * cell + (cell - scaled.width()) / 2;
        const int cy = static_cast<int>(i) / cols * cell + (cell - scaled.height()) / 2;
        p.drawImage(cx, cy, scaled);
    }
    p.end();
    sheet.save(file);
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is constructed, because Qt picks its platform
    // plugin there. The offscreen plugin lets the tool run on a machine with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOpt("out", "Output folder.", "dir");
    const QCommandLineOption fontOpt("font", "Bold font file for the wordmark.", "file");
    const QCommandLineOption manifestOpt("manifest", "Expected files.", "file");
    const QCommandLineOption onlyOpt("only", "Families to make: beads,boards,faces,scenes,ui,sounds.",
                                     "list");
    const QCommandLineOption previewOpt("preview", "Folder for contact sheets.", "dir");
    parser.addOptions({outOpt, fontOpt, manifestOpt, onlyOpt, previewOpt});
    // Exits the process by itself for --help and for unknown options, so the code below sees only
    // options that parsed.
    parser.process(app);
    if (!parser.isSet(outOpt) || !parser.isSet(fontOpt)) {
        std::fprintf(stderr, "assetgen: --out and --font are required\n");
        return 2;
    }

    // A font that fails to load gives the id -1, which has no families, so the single empty check
    // below covers that case too.
    const int fontId = QFontDatabase::addApplicationFont(parser.value(fontOpt));
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (families.isEmpty()) {
        std::fprintf(stderr, "assetgen: cannot load font %s\n", qPrintable(parser.value(fontOpt)));
        return 2;
    }
    const QString family = families.first();

    // Without --only the value is empty and splits into an empty list, which wanted() takes as a
    // request for every family.
    const QStringList only = parser.value(onlyOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto wanted = [&](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };

    assetgen::Output out(parser.value(outOpt));
    if (wanted("beads"))
        assetgen::makeBeads(out);
    if (wanted("boards"))
        assetgen::makeBoards(out);
    if (wanted("faces"))
        assetgen::makeFaces(out);
    if (wanted("scenes"))
        assetgen::makeScenes(out, family);
    if (wanted("ui"))
        assetgen::makeUi(out, family);
    if (wanted("sounds"))
        assetgen::makeSounds(out);
    if (!out.ok())
        return 1;

    // Sheets draw on what this run wrote, so a family left out by --only gets none.
    if (parser.isSet(previewOpt)) {
        const QString dir = parser.value(previewOpt);
        writeSheet(out, "Beads/", dir + "/beads.png", 136);
        writeSheet(out, "Boards/", dir + "/boards.png", 520);
        writeSheet(out, "Faces/", dir + "/faces.png", 200);
        writeSheet(out, "UI/", dir + "/ui.png", 260);
        writeSheet(out, "Citys/", dir + "/citys.png", 520);
    }

    // A partial run would report each skipped family as missing, so the comparison is made only
    // when --only names nothing.
    if (parser.isSet(manifestOpt) && only.isEmpty()) {
        bool ok = false;
        const std::set<QString> expected = readManifest(parser.value(manifestOpt), ok);
        if (!ok) {
            std::fprintf(stderr, "assetgen: cannot read manifest %s\n",
                         qPrintable(parser.value(manifestOpt)));
            return 1;
        }
        const std::set<QString> written(out.written().begin(), out.written().end());
        // Differences are counted in both directions and all printed before failing. A renamed
        // picture therefore shows up twice: once as missing under the old name, once as unlisted
        // under the new.
        int problems = 0;
        for (const QString& name : expected)
            if (!written.count(name)) {
                std::fprintf(stderr, "assetgen: manifest names %s but it was not made\n", qPrintable(name));
                ++problems;
            }
        for (const QString& name : written)
            if (!expected.count(name)) {
                std::fprintf(stderr, "assetgen: made %s, which the manifest does not list\n",
                             qPrintable(name));
                ++problems;
            }
        if (problems)
            return 1;
    }
    return 0;
}
