#include "ui/element_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molvex {
namespace {

std::vector<std::string> names(ElementNode* list) {
    std::vector<std::string> out;
    for (ElementNode* node = list; node != nullptr; node = Advance(node))
        out.emplace_back(node->name);
    return out;
}

// The list as the search rebuilds it from table rows.
ElementNode* rebuilt(const std::vector<std::string>& rows, ElementNode*& position) {
    ElementNode* list = MakeEmpty(nullptr);
    position = Header(list);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == 0) {
            InsertFirst(rows[i].c_str(), 1, 1.0, 0, -1, list);
        } else {
            Insert(rows[i].c_str(), 1, 1.0, 0, -1, list, position);
            position = Advance(position);
        }
    }
    return list;
}

TEST(ElementList, EmptyListIsOneBlankHead) {
    ElementNode* list = MakeEmpty(nullptr);
    EXPECT_EQ(names(list), std::vector<std::string>{""});
    EXPECT_EQ(Find("Carbon", list), nullptr);
    EXPECT_EQ(Find("", list), list); // an empty name counts as present
    Delete("Carbon", list);          // nothing to delete
    EXPECT_EQ(names(list), std::vector<std::string>{""});
    DeleteList(list);
}

TEST(ElementList, RebuiltListHoldsTheRowsFromTheHead) {
    ElementNode* position = nullptr;
    ElementNode* list = rebuilt({"Carbon", "Hydrogen", "Oxygen"}, position);
    EXPECT_EQ(Find("Carbon", list), list);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Carbon", "Hydrogen", "Oxygen"}));
    EXPECT_TRUE(IsLast(position, list));
    EXPECT_STREQ(position->name, "Oxygen");
    EXPECT_EQ(Find("carbon", list), nullptr); // exact, case-sensitive
    EXPECT_EQ(FindPrevious("Oxygen", list), Find("Hydrogen", list));
    EXPECT_EQ(FindPrevious("Nothing", list), position);
    DeleteList(list);
}

TEST(ElementList, DeletingTheHeadBlanksItSoTheNameCanComeBack) {
    ElementNode* position = nullptr;
    ElementNode* list = rebuilt({"Carbon", "Hydrogen"}, position);
    Delete("Carbon", list, &position);
    EXPECT_EQ(names(list), (std::vector<std::string>{"", "Hydrogen"}));
    EXPECT_EQ(Find("Carbon", list), nullptr);
    DeleteList(list);
}

TEST(ElementList, DeletingThePositionNodeKeepsThePositionLive) {
    ElementNode* position = nullptr;
    ElementNode* list = rebuilt({"Carbon", "Hydrogen", "Oxygen"}, position);
    Delete("Oxygen", list, &position); // the node the position marks
    EXPECT_STREQ(position->name, "Hydrogen");
    Insert("Nitrogen", 3, 14.0, 0, -1, list, position);
    position = Advance(position);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Carbon", "Hydrogen", "Nitrogen"}));
    Delete("Hydrogen", list, &position); // not the position: it stays
    EXPECT_STREQ(position->name, "Nitrogen");
    EXPECT_EQ(names(list), (std::vector<std::string>{"Carbon", "Nitrogen"}));
    Delete("Unknown", list, &position);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Carbon", "Nitrogen"}));
    DeleteList(list);
}

TEST(ElementList, LongNamesAreCutToTheField) {
    ElementNode* list = MakeEmpty(nullptr);
    const std::string longName(80, 'x');
    Insert(longName.c_str(), 1, 1.0, 0, -1, list, list);
    EXPECT_EQ(std::string(Advance(list)->name), std::string(51, 'x'));
    list = MakeEmpty(list); // releases the old nodes
    EXPECT_EQ(names(list), std::vector<std::string>{""});
    DeleteList(list);
}

} // namespace
} // namespace molvex
