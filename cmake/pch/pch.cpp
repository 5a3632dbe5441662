// The object that carries a precompiled header; it defines nothing.
