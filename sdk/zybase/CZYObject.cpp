/*
 * Defines the out-of-line virtual destructor of the device-library base class.
 */
#include "CZYObject.h"

CZYObject::~CZYObject() = default;
