// TESTKEYS KEYFILE SCREENFILE: types a key script into the next program and
// writes its 80x25 screen to SCREENFILE.
//
// A resident helper for tests under DOS. The first run stays resident and
// hooks INT 16h, INT 20h and INT 21h; later runs hand the resident copy a new
// script and end. The next program that reads the keyboard gets the
// script's keys through INT 16h functions 00h/01h (and 10h/11h), at the
// ticks the script says: every key whose time has come is waiting at once,
// as on the emulated PC. When the script is used up, the program's next
// keyboard call writes the screen (4000 bytes of video memory, character and
// attribute per cell) and ends the program; a program that ends by itself
// before that gets its screen written as it ends.
//
// KEYFILE holds 3-byte records: "K", character, scan code (a key), or "W"
// and a little-endian word (that many clock ticks pass before the next key).

        .set    SCRIPT_CAPACITY, 3072
        .set    TICK_COUNT, 0x6C        // in the BIOS data area at 0040h
        .set    VIDEO_MODE, 0x49

        .code16
        .text
        .globl  _start
_start:
        jmp     install

// ----------------------------------------------------------------- resident

signature:      .ascii  "TESTKEYS"
old_int16:      .long   0
old_int20:      .long   0
old_int21:      .long   0
armed:          .byte   0       // a script waits for the next program
started:        .byte   0       // the program has made its first keyboard call
shell_psp:      .word   0       // the program's parent: the shell that ran us
due:            .long   0       // tick at which the next key arrives
position:       .word   0       // offset of the next record in the script
script_length:  .word   0
screen_name:    .space  80
script:         .space  SCRIPT_CAPACITY

// INT 16h: serves the script while one is armed.
int16:
        cmpb    $1, %cs:armed
        jne     1f
        cmpb    $0x00, %ah
        je      read_key
        cmpb    $0x10, %ah
        je      read_key
        cmpb    $0x01, %ah
        je      peek_key
        cmpb    $0x11, %ah
        je      peek_key
1:      ljmp    *%cs:old_int16

read_key:
        sti
1:      call    next_key
        jc      1b
        addw    $3, %cs:position
        iret

// Answers with ZF as the BIOS does: clear when a key waits.
peek_key:
        sti
        call    next_key
        jc      1f
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         // the caller's flags: ZF clear
        popw    %bp
        iret
1:      pushw   %bp
        movw    %sp, %bp
        orw     $0x0040, 6(%bp)         // ZF set: no key
        popw    %bp
        iret

// The next key if it has arrived: CF clear and AX = scan code and character.
// CF set when it is still to come. Once the script is used up and its last
// wait has passed, writes the screen and ends the program.
next_key:
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        call    ticks_now               // DX:CX = now
        cmpb    $0, started
        jne     1f
        movb    $1, started
        movw    %cx, due
        movw    %dx, due+2
1:      movw    position, %bx
        cmpw    script_length, %bx
        jae     3f
        cmpb    $'W', script(%bx)
        jne     2f
        movw    script+1(%bx), %ax      // a wait: the next key arrives later
        addw    %ax, due
        adcw    $0, due+2
        addw    $3, position
        jmp     1b
2:      call    due_passed
        jc      4f
        movb    script+1(%bx), %al
        movb    script+2(%bx), %ah
        clc
        jmp     4f
3:      call    due_passed
        jc      4f
        jmp     finish
4:      popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        ret

// CF clear when now (DX:CX) has reached `due`.
due_passed:
        cmpw    due+2, %dx
        jne     1f
        cmpw    due, %cx
1:      ret

// DX:CX = the BIOS tick count.
ticks_now:
        pushw   %ds
        movw    $0x40, %cx
        movw    %cx, %ds
        cli
        movw    TICK_COUNT, %cx
        movw    TICK_COUNT+2, %dx
        sti
        popw    %ds
        ret

finish:
        call    write_screen
        movw    $0x4C00, %ax
        int     $0x21

// INT 20h and INT 21h function 4Ch: a program of the shell ends by itself.
int20:
        call    screen_at_end
        ljmp    *%cs:old_int20

int21:
        cmpb    $0x4C, %ah
        jne     1f
        call    screen_at_end
1:      ljmp    *%cs:old_int21

// Writes the screen when the ending program is the one the script is for,
// and not a command it runs: its parent is the shell.
screen_at_end:
        cmpb    $1, %cs:armed
        jne     2f
        pushw   %ax
        pushw   %bx
        pushw   %es
        movb    $0x62, %ah              // BX = the ending program's PSP
        pushf
        lcall   *%cs:old_int21
        movw    %bx, %es
        movw    %es:0x16, %bx
        cmpw    %cs:shell_psp, %bx
        jne     1f
        call    write_screen
1:      popw    %es
        popw    %bx
        popw    %ax
2:      ret

// Disarms, then writes video memory (B000h in mode 7, B800h otherwise) to
// the screen file.
write_screen:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        movb    $0, %cs:armed
        pushw   %cs
        popw    %ds
        movb    $0x3C, %ah
        xorw    %cx, %cx
        movw    $screen_name, %dx
        pushf
        lcall   *%cs:old_int21
        jc      2f
        movw    %ax, %bx
        movw    $0x40, %ax
        movw    %ax, %ds
        movw    $0xB800, %ax
        cmpb    $7, VIDEO_MODE
        jne     1f
        movw    $0xB000, %ax
1:      movw    %ax, %ds
        xorw    %dx, %dx
        movw    $4000, %cx
        movb    $0x40, %ah
        pushf
        lcall   *%cs:old_int21
        movb    $0x3E, %ah
        pushf
        lcall   *%cs:old_int21
2:      popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        ret

resident_end:
        .set    resident_paragraphs, (resident_end - _start + 0x100 + 15) / 16

// ----------------------------------------------------------------- install

install:
        // Already resident? Its INT 16h vector points at a copy with our
        // signature; that copy gets the script.
        movw    $0x3516, %ax
        int     $0x21                   // ES:BX = INT 16h
        movw    $signature, %si
        movw    %si, %di
        movw    $8, %cx
        repe cmpsb
        je      1f
        pushw   %cs
        popw    %es
1:      // ES = the copy that serves the script.
        movb    $0, %es:armed
        movw    %ds:0x16, %ax           // our parent: the shell
        movw    %ax, %es:shell_psp

        // Command tail: KEYFILE SCREENFILE.
        movw    $0x81, %si
        call    skip_blanks
        movw    %si, %dx                // DS:DX = KEYFILE
        call    end_word
        call    skip_blanks
        movw    $screen_name, %di
        movw    $79, %cx
2:      lodsb
        cmpb    $' ', %al
        jbe     3f
        stosb
        loop    2b
3:      movb    $0, %es:(%di)
        cmpb    $0, %es:screen_name
        je      usage

        movw    $0x3D00, %ax            // read the script
        int     $0x21
        jc      no_script
        movw    %ax, %bx
        pushw   %ds
        pushw   %es
        popw    %ds
        movb    $0x3F, %ah
        movw    $SCRIPT_CAPACITY, %cx
        movw    $script, %dx
        int     $0x21
        popw    %ds
        jc      no_script
        movw    %ax, %es:script_length
        movb    $0x3E, %ah
        int     $0x21
        movw    $0, %es:position
        movb    $0, %es:started
        movb    $1, %es:armed

        movw    %es, %ax
        movw    %cs, %bx
        cmpw    %ax, %bx
        je      stay_resident
        // Past the resident copy's hook, which would take this ending for
        // the scripted program's.
        movw    $0x4C00, %ax
        pushf
        lcall   *%es:old_int21

stay_resident:
        movw    $0x3516, %ax
        int     $0x21
        movw    %bx, old_int16
        movw    %es, old_int16+2
        movw    $0x3520, %ax
        int     $0x21
        movw    %bx, old_int20
        movw    %es, old_int20+2
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old_int21
        movw    %es, old_int21+2
        movw    $0x2516, %ax
        movw    $int16, %dx
        int     $0x21
        movw    $0x2520, %ax
        movw    $int20, %dx
        int     $0x21
        movw    $0x2521, %ax
        movw    $int21, %dx
        int     $0x21
        movw    $resident_paragraphs, %dx
        movw    $0x3100, %ax
        int     $0x21

// SI past blanks.
skip_blanks:
1:      cmpb    $' ', (%si)
        jne     2f
        incw    %si
        jmp     1b
2:      ret

// NUL after the word at SI, SI just past it.
end_word:
1:      cmpb    $' ', (%si)
        jbe     2f
        incw    %si
        jmp     1b
2:      movb    $0, (%si)
        incw    %si
        ret

usage:
        movw    $usage_text, %dx
        jmp     fail
no_script:
        movw    $no_script_text, %dx
fail:
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

usage_text:     .ascii  "usage: TESTKEYS KEYFILE SCREENFILE\r\n$"
no_script_text: .ascii  "TESTKEYS: cannot read the key file\r\n$"
