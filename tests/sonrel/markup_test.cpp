/*
 * Tests how the dialog's choices become voice markup: markupsOf builds the VOICE1, VOICE2 and
 * VOICEC strings from a DialogVoice, and markupVoiceName reads the voice name back out of such a
 * string. Each value is the voice tag, preceded by the pause piece when pause is on, and on voice
 * 1 or voice 2 followed by the mute piece as the mute boxes and the mode allow.
 */
#include "sonrel/dialogvoice.h"
#include "tests/support/testenv.h"

using sonrel::DialogVoice;
using sonrel::Mode;

namespace {

// The pause piece written in front of each tag while pause is on.
const QString kPause = QString(" ,<volume level=\"0\">P<volume level=\"100\">");
const QString kMute = QString("<volume level=\"0\">");

// The tag markupsOf writes for a voice name.
QString tag(const QString& name) {
    return "<voice required=\"name=" + name + "\">";
}

// VOICE1, VOICE2 and VOICEC for each combination of pause, mute boxes and mode.
TEST(Markup, PiecesFollowPauseMuteAndMode) {
    const struct {
        bool pause;
        bool mute1;
        bool mute2;
        Mode mode;
        QString voice1, voice2, voiceC;
    } cases[] = {
        {false, false, false, Mode::None, tag("VW Kate"), tag("VW Paul"), tag("VW Lily")},
        {true, false, false, Mode::Single, kPause + tag("VW Kate"), kPause + tag("VW Paul"),
         kPause + tag("VW Lily")},
        {true, true, false, Mode::Double, kPause + tag("VW Kate") + kMute, kPause + tag("VW Paul"),
         kPause + tag("VW Lily")},
        // Automatic recognition never mutes replacement voice 1.
        {true, true, false, Mode::Auto, kPause + tag("VW Kate"), kPause + tag("VW Paul"),
         kPause + tag("VW Lily")},
        {true, false, true, Mode::Auto, kPause + tag("VW Kate"), kPause + tag("VW Paul") + kMute,
         kPause + tag("VW Lily")},
        // Without the pause there is no mute piece.
        {false, true, false, Mode::Single, tag("VW Kate"), tag("VW Paul"), tag("VW Lily")},
        {false, false, true, Mode::Double, tag("VW Kate"), tag("VW Paul"), tag("VW Lily")},
    };
    for (const auto& c : cases) {
        DialogVoice d;
        d.pause = c.pause;
        d.mute1 = c.mute1;
        d.mute2 = c.mute2;
        d.mode = c.mode;
        // Voice 1 is given with spaces around it; the tag holds the trimmed name.
        d.voice1 = "  VW Kate ";
        d.voice2 = "VW Paul";
        d.voiceC = "VW Lily";
        const sonrel::VoiceMarkups m = sonrel::markupsOf(d);
        const std::string where = "pause " + std::to_string(c.pause) + " mute " +
                                  std::to_string(c.mute1) + std::to_string(c.mute2) + " mode " +
                                  sonrel::modeText(c.mode).toStdString();
        EXPECT_EQ(m.VOICE1, c.voice1) << where;
        EXPECT_EQ(m.VOICE2, c.voice2) << where;
        EXPECT_EQ(m.VOICEC, c.voiceC) << where;
        // The dialog reads back the name it wrote.
        EXPECT_EQ(sonrel::markupVoiceName(m.VOICE1), QString("VW Kate")) << where;
    }
}

TEST(Markup, VoiceNameIsCutBeforeTheQuote) {
    // Spaces around the name are trimmed; a string without the name attribute, or an empty string,
    // gives an empty name.
    EXPECT_EQ(sonrel::markupVoiceName("<voice required=\"name= VW Kate \">"), QString("VW Kate"));
    EXPECT_EQ(sonrel::markupVoiceName("<voice>"), QString());
    EXPECT_EQ(sonrel::markupVoiceName(""), QString());
}

} // namespace
