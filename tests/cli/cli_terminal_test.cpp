// The progress bar is drawn on stderr only when stderr is a terminal; the
// summary line goes to stdout either way.
#include "cli/cli.h"
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Captured has the same shape as CliRun but is filled in-process instead of from a child.
struct Captured {
    int code = -1;
    QString out;
    QString err;
};

// Calls cli::run directly with streams that write into strings, so a test can choose whether the
// output counts as a terminal. The streams are flushed before returning so that no buffered text
// is lost.
Captured runInProcess(const QStringList& arguments, bool terminal) {
    Captured c;
    QTextStream outStream(&c.out);
    QTextStream errStream(&c.err);
    c.code = cli::run(arguments, {outStream, errStream, terminal});
    outStream.flush();
    errStream.flush();
    return c;
}

TEST(CliTerminal, ImportDrawsProgressOnlyOnATerminal) {
    TestHome home;
    home.addLetters();
    const QString list = home.file("words.txt");
    ASSERT_TRUE(textcodec::writeTextFile(list, "one=一\ntwo=二\nthree=三\n"));
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        // Both passes import the same three words into one home, and each must still report 3.
        const auto [code, out, err] = runInProcess({"import", list}, terminal);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(out.startsWith("imported 3 words, ")) << out.toStdString();
        // The bar redraws its line starting with "\r[", and that text must appear exactly when
        // terminal is true.
        EXPECT_EQ(err.contains("\r["), terminal) << err.toStdString();
        if (terminal) {
            EXPECT_TRUE(err.contains("3/3 three")) << err.toStdString();
            EXPECT_TRUE(err.endsWith('\n')); // the bar's line is ended
        }
    }
}

TEST(CliTerminal, GenerateShowsItsShareOfTheRun) {
    TestHome home;
    home.addLetters();
    const QString list = home.file("words.txt");
    ASSERT_TRUE(textcodec::writeTextFile(list, "one=一\n"));
    // The import only prepares the word list, so it runs as a pipe. Only the generate run is drawn
    // as a terminal.
    ASSERT_EQ(runInProcess({"import", list}, false).code, 0);
    const Captured r = runInProcess({"generate"}, true);
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("wrote 2 files, 1 words, ")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("] 100% 1/1")) << r.err.toStdString();
}

} // namespace
