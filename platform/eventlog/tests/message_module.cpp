// A module that holds only resources: an event source's message file.
