// The progress bar is drawn on stderr only when stderr is a terminal; the
// summary line goes to stdout either way.
#include "cli/cli.h"
#include "platform/textcodec/textcodec.h"
#include "tests/cli/clirunner.h"
#include "tests/support/testenv.h"

#include <QTextStream>
#include <gtest/gtest.h>

namespace {

TEST(CliTerminal, ImportDrawsProgressOnlyOnATerminal) {
    TestHome home;
    home.addLetters();
    const QString list = home.file("words.txt");
    ASSERT_TRUE(textcodec::writeTextFile(list, "one=一\ntwo=二\nthree=三\n"));
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "pipe");
        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        const int code = cli::run({"import", list}, {outStream, errStream, terminal});
        outStream.flush();
        errStream.flush();
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(out.startsWith("imported 3 words, ")) << out.toStdString();
        EXPECT_EQ(err.contains("\r["), terminal) << err.toStdString();
        if (terminal) {
            EXPECT_TRUE(err.contains("3/3 three")) << err.toStdString();
            EXPECT_TRUE(err.endsWith('\n')); // the bar's line is ended
        }
    }
}

} // namespace
