#include "kiss_frame.h"
#include "memory_channel.h"

#include <gtest/gtest.h>

namespace {

struct CountingPacer final : Pacer {
    int pauses = 0;
    void pauseAfterFrame() override { ++pauses; }
};

TEST(KissFrame, ReplyTextIsCutIntoPiecesOf255TextBytes)
{
    MemoryChannel channel;
    CountingPacer pacer;
    const std::string text(300, 'a');
    sendReplyText(channel, pacer, {"GATE", '0'}, text);
    ASSERT_EQ(channel.writes().size(), 2u);
    EXPECT_EQ(pacer.pauses, 2);
    MemoryChannel back(channel.output());
    UiFrameReader reader(KissCommandRule::TakeOne);
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(255, 'a'));
    EXPECT_EQ(reader.readUiFrame(back)->information, std::string(45, 'a'));
    EXPECT_FALSE(reader.readUiFrame(back));
}

}  // namespace
