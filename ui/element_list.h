// The element list: the in-memory mirror of the element table, a singly
// linked list whose head node is itself an entry slot.
#pragma once

namespace molvex {

inline constexpr int ELEMENT_NAME_CAPACITY = 52; ///< 51 characters and the terminator

struct ElementNode {
    char name[ELEMENT_NAME_CAPACITY];
    int valence;
    double exactMass; ///< u
    int min;
    int max; ///< negative: automatic maximum
    ElementNode* next;
};

/// Releases every node of `list` (may be null) and returns a new blank head.
/// A failed allocation ends the process with status -1.
ElementNode* MakeEmpty(ElementNode* list);
void DeleteList(ElementNode* list);
/// First node, the head included, whose name equals `name` exactly; or null.
ElementNode* Find(const char* name, ElementNode* list);
/// First node whose successor holds `name`; the last node when none does.
ElementNode* FindPrevious(const char* name, ElementNode* list);
bool IsLast(const ElementNode* node, const ElementNode* list);
/// Removes `name`: blanks the head's name when the head holds it, otherwise
/// unlinks and releases the node. When `position` points at the released
/// node, it is moved to the last node of the list, so it stays live.
void Delete(const char* name, ElementNode* list, ElementNode** position = nullptr);
/// Writes the five values into the head node; links nothing.
void InsertFirst(const char* name, int valence, double exactMass, int min, int max,
                 ElementNode* list);
/// Links a new node with the five values directly after `position`.
/// Names longer than 51 characters are cut to 51.
void Insert(const char* name, int valence, double exactMass, int min, int max, ElementNode* list,
            ElementNode* position);
ElementNode* Header(ElementNode* list);
ElementNode* Advance(ElementNode* node);
ElementNode* Retrieve(ElementNode* node);

/// The process-wide list and the node after which entries are linked.
extern ElementNode* L;
extern ElementNode* Pos;

} // namespace molvex
