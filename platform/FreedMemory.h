#pragma once

// Hands memory the program has freed back to the system. After an edit of
// a large part of a document the allocator keeps the freed pieces of the
// old text and its tables for reuse, and a document's worth of them would
// stay resident. Costs a walk over the free pieces; does nothing where the
// allocator offers no such call.
void returnFreedMemory();
