// The words of a command line: every kind of blank separates words, a word
// longer than its room is cut, and a command is found by its whole word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/words.h"

namespace {

std::vector<std::string> words_of(std::string text)
{
    std::vector<std::string> words;
    char *cursor = text.data();
    while (const char *word = next_word(cursor))
        words.push_back(word);
    return words;
}

struct Named {
    const char *word;
    int number;
};

const Named table[] = {{"go", 1}, {"goo", 2}, {"?", 3}};

}  // namespace

TEST(Words, SplitAtEveryBlank)
{
    struct Case {
        const char *text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r\n\f\v", {}},
        {"go", {"go"}},
        {"  go  depth\t5\r\n", {"go", "depth", "5"}},
        {"a\fb\vc", {"a", "b", "c"}},
        {"e2e4\xc3\xa9 x", {"e2e4\xc3\xa9", "x"}},  // bytes past ASCII belong to the word
    };
    for (const Case &c : cases)
        EXPECT_EQ(words_of(c.text), c.words) << "[" << c.text << "]";
}

TEST(Words, FirstWordIsCutToItsRoom)
{
    char word[4];
    EXPECT_TRUE(copy_first_word("  \tprotover 2\n", word, sizeof word));
    EXPECT_STREQ(word, "pro");
    EXPECT_TRUE(copy_first_word("?\n", word, sizeof word));
    EXPECT_STREQ(word, "?");
    EXPECT_FALSE(copy_first_word(" \r\n", word, sizeof word));
    EXPECT_STREQ(word, "");
    EXPECT_STREQ(word_end(skip_blanks("  name Foo")), " Foo");
}

TEST(Words, CommandsAreFoundByTheirWholeWord)
{
    ASSERT_NE(find_command(table, "go"), nullptr);
    EXPECT_EQ(find_command(table, "go")->number, 1);
    EXPECT_EQ(find_command(table, "goo")->number, 2);
    EXPECT_EQ(find_command(table, "?")->number, 3);
    EXPECT_EQ(find_command(table, "g"), nullptr);
    EXPECT_EQ(find_command(table, "Go"), nullptr);
    EXPECT_EQ(find_command(table, ""), nullptr);
}
