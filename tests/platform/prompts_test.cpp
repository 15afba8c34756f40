/*
 * Checks that ScriptedPrompts answers the first question from its queue and the next one without a
 * queued answer, and that it records every prompt and message in order.
 */
#include "platform/prompts/prompts.h"

#include <gtest/gtest.h>

TEST(ScriptedPrompts, RecordsAndAnswersFromQueue) {
    ScriptedPrompts p(false);
    p.queueAnswer(true);
    EXPECT_TRUE(p.askYesNo("Save?", "Q"));
    EXPECT_FALSE(p.askOkCancel("Delete all?", "Q"));
    p.message("done", "Info");
    ASSERT_EQ(p.records().size(), 3);
    EXPECT_EQ(p.records()[0].kind, ScriptedPrompts::Kind::YesNo);
    EXPECT_EQ(p.records()[1].text, QString("Delete all?"));
    EXPECT_EQ(p.messages(), QStringList{"done"});
}
