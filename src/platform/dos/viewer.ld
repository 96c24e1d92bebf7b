/* The genuine DOS program in two parts:
 *   the code, in a segment of its own that the image builder places after
 *   the document's line table (addresses from 0);
 *   the entry routine at 02ECh, the constants and the data, in the document's
 *   own segment, in the viewer body's free room below the first document
 *   slot at 100Dh. The stack lies above that, below 15DBh.
 * The two parts' addresses overlap on purpose: they are offsets in two
 * different segments. */
ENTRY(dos_start)

SECTIONS
{
  /* Its load address only keeps the two parts apart in the ELF file. */
  .text 0 : AT(0x20000) {
    *(.text.start)
    *(.text .text.*)
  }
  viewer_code_paragraphs = (SIZEOF(.text) + 15) / 16;

  .entry 0x2EC : AT(0x2EC) { KEEP(*(.entry)) }
  .rodata : { *(.rodata .rodata.*) *(.data.rel.ro .data.rel.ro.*) }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  program_segment_base = 0;

  .init_array : { *(.init_array .init_array.*) *(.ctors .ctors.*) }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(viewer_code_paragraph == 0x2EE, "the code paragraph must stand just after the entry jump")
ASSERT(__bss_end <= 0x100D, "the viewer's data must end below the first document slot at 100Dh")
ASSERT(SIZEOF(.init_array) == 0, "the program has no start-up constructors to run")
ASSERT(SIZEOF(.text) <= 0x10000, "the code must fit its segment")
