// The content layer's sources are added here as its tools are built.
