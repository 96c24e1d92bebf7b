/* A DOS .COM program: one segment, loaded at offset 0100h. */
SECTIONS
{
  .text 0x100 : { *(.text) }
  /DISCARD/ : { *(.note .note.*) *(.comment) }
}
