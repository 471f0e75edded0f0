/*
 * Defines the abstract walker's empty constructor and virtual destructor, anchoring its vtable
 * here.
 */
#include <EntryList.h>

BEntryList::BEntryList() = default;

BEntryList::~BEntryList() = default;
