#pragma once

// Common base of the device-library objects. An observer handed to the upgrade session is one of
// these; it carries no state of its own.
class CZYObject
{
public:
    CZYObject() = default;
    CZYObject(const CZYObject&) = default;
    CZYObject& operator=(const CZYObject&) = default;
    virtual ~CZYObject();
};
