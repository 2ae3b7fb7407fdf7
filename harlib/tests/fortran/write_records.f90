! Writes an unformatted sequential file of six records of different lengths, the file
! named on the command line. The records are those fortran_interop_test.cpp expects.
program write_records
  implicit none
  character(len=512) :: path
  integer(4) :: ints(5) = [1, -2, 300000, 4, 2147483647]
  real(4) :: reals(100)
  real(8) :: doubles(3)
  character(len=70000) :: big
  integer :: i, u

  call get_command_argument(1, path)
  do i = 1, 100
    reals(i) = i * 0.5
  end do
  do i = 1, 3
    doubles(i) = real(i, 8) / 3.0d0
  end do
  do i = 1, len(big)
    big(i:i) = achar(65 + mod(i - 1, 26))
  end do

  open(newunit=u, file=trim(path), form='unformatted', access='sequential', status='replace')
  write(u) 'XYZW'
  write(u) ints
  write(u)
  write(u) reals
  write(u) '    ', 3_4, 7_4, doubles
  write(u) big
  close(u)
end program write_records
