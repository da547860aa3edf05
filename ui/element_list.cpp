#include "ui/element_list.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace molvex {

ElementNode* L = nullptr;
ElementNode* Pos = nullptr;

namespace {

// A node that cannot be allocated ends the process at once.
ElementNode* newNode() {
    auto* node = new (std::nothrow) ElementNode{};
    if (node == nullptr)
        std::exit(-1);
    node->next = nullptr;
    return node;
}

// Copies at most 51 characters, always terminated.
void copyName(char (&target)[ELEMENT_NAME_CAPACITY], const char* name) {
    std::snprintf(target, sizeof target, "%s", name != nullptr ? name : "");
}

void fill(ElementNode* node, const char* name, int valence, double exactMass, int min, int max) {
    copyName(node->name, name);
    node->valence = valence;
    node->exactMass = exactMass;
    node->min = min;
    node->max = max;
}

} // namespace

ElementNode* MakeEmpty(ElementNode* list) {
    if (list != nullptr)
        DeleteList(list);
    return newNode();
}

void DeleteList(ElementNode* list) {
    while (list != nullptr) {
        ElementNode* next = list->next;
        delete list;
        list = next;
    }
}

ElementNode* Find(const char* name, ElementNode* list) {
    for (ElementNode* node = list; node != nullptr; node = node->next)
        if (std::strcmp(node->name, name) == 0)
            return node;
    return nullptr;
}

ElementNode* FindPrevious(const char* name, ElementNode* list) {
    ElementNode* node = list;
    while (node->next != nullptr && std::strcmp(node->next->name, name) != 0)
        node = node->next;
    return node;
}

bool IsLast(const ElementNode* node, const ElementNode* /*list*/) {
    return node->next == nullptr;
}

void Delete(const char* name, ElementNode* list, ElementNode** position) {
    if (std::strcmp(list->name, name) == 0) {
        list->name[0] = '\0';
        return;
    }
    ElementNode* previous = FindPrevious(name, list);
    if (IsLast(previous, list))
        return;
    ElementNode* gone = previous->next;
    previous->next = gone->next;
    delete gone;
    if (position != nullptr && *position == gone) {
        ElementNode* last = list;
        while (last->next != nullptr)
            last = last->next;
        *position = last;
    }
}

void InsertFirst(const char* name, int valence, double exactMass, int min, int max,
                 ElementNode* list) {
    fill(list, name, valence, exactMass, min, max);
}

void Insert(const char* name, int valence, double exactMass, int min, int max,
            ElementNode* /*list*/, ElementNode* position) {
    ElementNode* node = newNode();
    fill(node, name, valence, exactMass, min, max);
    node->next = position->next;
    position->next = node;
}

ElementNode* Header(ElementNode* list) {
    return list;
}
ElementNode* Advance(ElementNode* node) {
    return node->next;
}
ElementNode* Retrieve(ElementNode* node) {
    return node;
}

} // namespace molvex
