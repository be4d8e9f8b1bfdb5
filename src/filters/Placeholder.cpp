// The filters layer's sources are added here as its tools are built.
