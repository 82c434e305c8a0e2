; Mock firmware services of the floating-point kind, as the test machine's
; service block reaches them: nasm -DMODEL=16 for 16-bit real mode (far
; calls, the caller's doubles from [bp+6]), -DMODEL=32 for 32-bit flat code
; (near calls, the caller's doubles from [esp+4]).

%if MODEL == 16
    bits 16
    %define DOUBLE_ARG(n) qword [bp + 6 + 8 * (n)]
    %macro SERVICE_ENTRY 0
        push bp
        mov bp, sp
    %endmacro
    %macro SERVICE_RETURN 0
        pop bp
        retf
    %endmacro
%elif MODEL == 32
    bits 32
    %define DOUBLE_ARG(n) qword [esp + 4 + 8 * (n)]
    %macro SERVICE_ENTRY 0
    %endmacro
    %macro SERVICE_RETURN 0
        ret
    %endmacro
%else
    %error "MODEL must be 16 or 32"
%endif

; Service 0x40: st(0) -> integer, truncated as a C cast does; in 16-bit code
; AX holds an integer result, DX:AX a long one; in 32-bit code EAX. Pops st(0).
float_to_int:
%if MODEL == 16
    push bp
    mov bp, sp
    sub sp, 8
    fstcw [bp-2]
    mov ax, [bp-2]
    or ax, 0x0C00
    mov [bp-4], ax
    fldcw [bp-4]
    fistp dword [bp-8]
    fldcw [bp-2]
    fwait
    mov ax, [bp-8]
    mov dx, [bp-6]
    mov sp, bp
    pop bp
    retf
%else
    push ebp
    mov ebp, esp
    sub esp, 8
    fstcw [ebp-2]
    mov ax, [ebp-2]
    or ax, 0x0C00
    mov [ebp-4], ax
    fldcw [ebp-4]
    fistp dword [ebp-8]
    fldcw [ebp-2]
    fwait
    mov eax, [ebp-8]
    leave
    ret
%endif

    times 0x40-($-$$) nop

; Service 0x4C: the double the caller left on its stack -> its cosine in st(0).
double_function:
    SERVICE_ENTRY
    fld DOUBLE_ARG(0)
    fcos
    SERVICE_RETURN

    times 0x80-($-$$) nop

; Service 0x44: square root of the double on the caller's stack, in st(0).
square_root:
    SERVICE_ENTRY
    fld DOUBLE_ARG(0)
    fsqrt
    SERVICE_RETURN

    times 0xC0-($-$$) nop

; Service 0x48: sine.
sine:
    SERVICE_ENTRY
    fld DOUBLE_ARG(0)
    fsin
    SERVICE_RETURN

    times 0x100-($-$$) nop

; Service 0x50: tangent.
tangent:
    SERVICE_ENTRY
    fld DOUBLE_ARG(0)
    fptan
    fstp st0
    SERVICE_RETURN

    times 0x140-($-$$) nop

; Service 0x68: logarithm, base 10.
logarithm:
    SERVICE_ENTRY
    fldlg2
    fld DOUBLE_ARG(0)
    fyl2x
    SERVICE_RETURN

    times 0x180-($-$$) nop

; Service 0x64: the top double raised to the power of the one below it.
power:
    SERVICE_ENTRY
    fld DOUBLE_ARG(1)
    fld DOUBLE_ARG(0)
    fyl2x
    fld st0
    frndint
    fxch
    fsub st0, st1
    f2xm1
    fld1
    faddp st1, st0
    fscale
    fstp st1
    SERVICE_RETURN

%if MODEL == 16
; The long arithmetic services, called by 16-bit code only (32-bit code
; multiplies and divides longs itself).

    times 0x1C0-($-$$) nop

; Service 0x6C: DX:AX times the long the caller pushed, in DX:AX.
long_multiply:
    push bp
    mov bp, sp
    shl edx, 16
    mov dx, ax
    mov eax, [bp+6]
    imul eax, edx
    mov edx, eax
    shr edx, 16
    pop bp
    retf

    times 0x200-($-$$) nop

; Service 0x70: the top long divided by the one below it, in DX:AX; the
; service removes both.
long_divide:
    push bp
    mov bp, sp
    mov eax, [bp+6]
    mov ecx, [bp+10]
    cmp ecx, -1
    jne .divide
    neg eax
    jmp .done
.divide:
    cdq
    idiv ecx
.done:
    mov edx, eax
    shr edx, 16
    pop bp
    retf 8

    times 0x240-($-$$) nop

; Service 0x74: the remainder of the same division.
long_modulus:
    push bp
    mov bp, sp
    mov eax, [bp+6]
    mov ecx, [bp+10]
    cmp ecx, -1
    jne .divide
    xor eax, eax
    jmp .done
.divide:
    cdq
    idiv ecx
    mov eax, edx
.done:
    mov edx, eax
    shr edx, 16
    pop bp
    retf 8
%endif
